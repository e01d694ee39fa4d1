// The hand-computed host database of the report query tests, shared rather than copied: the
// layouts and the report form print exactly the lines whose values those tests work out.
#include "../hostdb/ReportFixture.cpp"
