/*
 * Feeds a small generated source that includes the exports' header to real compilers, and checks
 * which targets the header accepts and which it refuses. One table drives the run: each row names
 * a compiler, its options and whether the compile must succeed. A refused row must also show the
 * header's explanation in the output.
 */
#include "HostProcess.h"
#include "TestSupport.h"

#include <QFile>
#include <QStandardPaths>

namespace {

using namespace hostprocess;

// The exports' header as each kind of compiler sees it. Compilers that are not on this machine
// are stood in for by GCC with only their own predefined macros (-undef drops GCC's).
TEST(CallingConvention, ThirtyTwoBitX86WithoutTheRegisterConventionDoesNotCompile)
{
    const QString source = testsupport::tempDir() + QStringLiteral("/abi.cpp");
    {
        // The inner scope closes the file, so its content is on disk before a compiler opens it.
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("#include \"plugin/PluginAbi.h\"\n"
                   "void SUMARIO_CALL probe(void *, void *handle, void *) { (void)handle; }\n");
    }
    // Empty when the program is not on the PATH; the loop skips such a row.
    const QString clang = QStandardPaths::findExecutable(QStringLiteral("clang++-14"));
    const struct
    {
        const char *name;
        QString compiler;
        QStringList options;
        bool compiles;
    } cases[] = {
        {"MSVC on 32-bit x86", QStringLiteral("g++"), {"-undef", "-D_M_IX86"}, false},
        {"another compiler on 32-bit x86", QStringLiteral("g++"), {"-undef", "-D__i386__"}, false},
        {"GCC on 32-bit x86", QStringLiteral("g++"), {"-m32"}, true},
        {"Clang on 32-bit x86", clang, {"-m32"}, true},
        {"GCC on 64-bit x86", QStringLiteral("g++"), {"-m64"}, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.compiler.isEmpty())
            continue; // clang is not installed here
        // With -fsyntax-only no object file is written and nothing is linked.
        const ProcessResult run = runProcess(
            c.compiler, c.options + QStringList{"-fsyntax-only", "-I",
                                                testsupport::sourceDir() + "/src", source});
        const std::string output = run.output.toStdString();
        if (c.compiles) {
            EXPECT_EQ(run.exitCode, 0) << output;
        } else {
            EXPECT_NE(run.exitCode, 0) << output;
            // A non-zero exit alone could come from a missing include or a bad option, so the text
            // must match too.
            EXPECT_TRUE(run.output.contains(QStringLiteral("register convention (EAX, EDX, ECX)")))
                << output;
            EXPECT_TRUE(run.output.contains(QStringLiteral("GCC or Clang")) &&
                        run.output.contains(QStringLiteral("thunk")))
                << output;
        }
    }
}

} // namespace
