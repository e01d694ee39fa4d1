#include <cstdio>

int main()
{
    std::fprintf(stderr, "hostdb: not built yet\n");
    return 2;
}
