// Putting a new file in place of an old one: what the target is stays what it was, nothing waits
// on a target that cannot take a file, and temporary files never pile up.
#include "report/OutputFile.h"
#include "TestSupport.h"
#include "report/ReportError.h"
#include "report/Workbook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <csignal>
#include <dlfcn.h>
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <string>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// The next run's clean-up of abandoned temporary files, run by this process's rename() just
// before it renames, when a test asks for it: the moment a writer that lets go of its file
// before the rename leaves it to be taken.
bool cleanUpBeforeRename = false;

// Defined in the test program itself, this takes the place of the C library's rename() for calls
// resolved at run time, so code under test passes through it unknowingly. With the flag off it
// only forwards to the real function.
extern "C" int rename(const char *from, const char *to)
{
    // RTLD_NEXT looks up the definition after this one; asking for the name in the usual way would
    // find this function again and recurse without end. Being static, it is looked up once.
    static const auto real =
        reinterpret_cast<int (*)(const char *, const char *)>(::dlsym(RTLD_NEXT, "rename"));
    // Only the temporary files' names contain this mark, so other renames pass untouched. If the
    // writer had already let go of its lock, the file would vanish here and the real rename would
    // fail for want of its source.
    if (cleanUpBeforeRename && std::string(from).find(".sumario-") != std::string::npos)
        base::platform::removeIfAbandoned(QFile::decodeName(from));
    return real(from, to);
}

namespace {

// Turns a Qt path into the bytes that POSIX calls take. The string is returned by value, so a
// c_str() taken from it in a call lasts only until that full expression ends.
std::string local(const QString &path)
{
    return QFile::encodeName(path).toStdString();
}

// One complete output: open, write, commit. Without the commit the target would keep its old
// content, as anUnfinishedFileLeavesNothingBehind shows.
void replace(const QString &target, const QByteArray &content)
{
    report::OutputFile out(target);
    out.write(content.constData(), size_t(content.size()));
    out.commit();
}

// An empty string means that the target now holds "novo"; otherwise it is the refusal's text. Only
// ReportError is caught, so an exception of another type still fails the test.
QString errorOf(const QString &target)
{
    try {
        replace(target, "novo");
    } catch (const report::ReportError &e) {
        return e.message();
    }
    return {};
}

// Names in a folder other than the ones a test made on purpose.
QStringList entries(const QString &folder)
{
    // Temporary names begin with a dot and need Hidden to be listed; System brings in pipes,
    // sockets and broken links. Without these flags a leftover could go unnoticed.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                  QDir::NoDotAndDotDot);
}

// The pipe has no reader, and an ordinary blocking open for writing would wait there for one. A
// regression would therefore show as a test that hangs rather than one that fails.
TEST(OutputFile, targetsThatCannotTakeAFileAreRefusedAtOnce)
{
    const QString dir = testsupport::tempDir();
    const QString fifo = dir + QStringLiteral("/fila.pdf");
    ASSERT_EQ(::mkfifo(local(fifo).c_str(), 0644), 0);
    const QString folder = dir + QStringLiteral("/pasta.pdf");
    ASSERT_TRUE(QDir().mkdir(folder));
    const QString socketPath = dir + QStringLiteral("/tomada.pdf");
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", local(socketPath).c_str());
    // Binding is what creates the socket's entry in the folder. Nothing listens on it, as only the
    // kind of file matters here.
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr *>(&address), sizeof address), 0);

    const struct
    {
        QString target;
        const char *reason;
    } cases[] = {
        {fifo, "pipe (FIFO) sem leitor"},
        {folder, "Is a directory"},
        {socketPath, "é um socket"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reason);
        const QString message = errorOf(c.target);
        // A refusal has to name the file as the caller gave it, as well as the reason.
        EXPECT_TRUE(message.contains(c.target)) << message.toStdString();
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.reason))) << message.toStdString();
    }
    ::close(sock);
    // An empty folder must not have been removed to make room for the file.
    EXPECT_TRUE(QFileInfo(folder).isDir());
    // Nothing was left beside the targets.
    EXPECT_EQ(entries(dir), (QStringList{"fila.pdf", "pasta.pdf", "tomada.pdf"}));
}

// Renaming a new file over a device or a pipe would turn it into a regular file, so here the bytes
// must go into the existing target.
TEST(OutputFile, aDeviceOrAPipeWithAReaderIsWrittenDirectly)
{
    EXPECT_NO_THROW(replace(QStringLiteral("/dev/null"), "novo"));
    EXPECT_TRUE(QFileInfo(QStringLiteral("/dev/null")).exists());

    const QString fifo = testsupport::tempDir() + QStringLiteral("/fila");
    ASSERT_EQ(::mkfifo(local(fifo).c_str(), 0644), 0);
    // O_NONBLOCK lets the read end open before there is a writer. It must be open before
    // replace(), or the pipe would be refused as having no reader.
    const int reader = ::open(local(fifo).c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    // The text fits in the pipe's buffer, so the write can finish although nobody reads until the
    // next step.
    replace(fifo, "pelo pipe");
    char got[32] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), 9);
    EXPECT_STREQ(got, "pelo pipe");
    ::close(reader);
}

// Replaces one file through an absolute link, a relative link, a link to a link and its own name.
// Content must change each time, while links, mode and ownership stay.
TEST(OutputFile, replacingKeepsWhatTheTargetIs)
{
    const QString dir = testsupport::tempDir();
    const QString real = dir + QStringLiteral("/relatorios/real.pdf");
    QDir().mkpath(dir + QStringLiteral("/relatorios"));
    ASSERT_TRUE(testsupport::writeFile(real, "antigo"));
    ::chmod(local(real).c_str(), 0640);
    // Only the superuser may give a file away. For other users the owner is simply their own, and
    // the comparison below still holds.
    const bool root = ::geteuid() == 0;
    if (root) { // a file of another user, replaced by the superuser
        ASSERT_EQ(::chown(local(real).c_str(), 4242, 4343), 0);
    }
    // Read after the chmod and chown, so it holds the ownership that each replacement must
    // reproduce.
    struct stat before
    {
    };
    ::stat(local(real).c_str(), &before);

    const QString absolute = dir + QStringLiteral("/absoluto.pdf");
    const QString relative = dir + QStringLiteral("/relativo.pdf");
    const QString chained = dir + QStringLiteral("/encadeado.pdf");
    ASSERT_EQ(::symlink(local(real).c_str(), local(absolute).c_str()), 0);
    // A relative link is resolved from the folder that holds it, not from the process's working
    // folder, so this one leads to the same file as the absolute link.
    ASSERT_EQ(::symlink("relatorios/real.pdf", local(relative).c_str()), 0);
    // Two steps: encadeado.pdf leads to relativo.pdf, which leads to relatorios/real.pdf.
    // Following only one would replace the second link.
    ASSERT_EQ(::symlink("relativo.pdf", local(chained).c_str()), 0);

    int round = 0;
    for (const QString &target : {absolute, relative, chained, real}) {
        SCOPED_TRACE(target.toStdString());
        // The content differs in each round, "novo 1" to "novo 4", so a write that went astray
        // cannot pass on what the round before left.
        const QByteArray content = "novo " + QByteArray::number(++round);
        replace(target, content);
        EXPECT_EQ(testsupport::fileContents(real), content);
        struct stat after
        {
        };
        ASSERT_EQ(::stat(local(real).c_str(), &after), 0);
        EXPECT_EQ(after.st_mode & 07777, 0640u);
        EXPECT_EQ(after.st_uid, before.st_uid);
        EXPECT_EQ(after.st_gid, before.st_gid);
    }
    // A rename onto the link's own name would have left a regular file in its place.
    for (const QString &link : {absolute, relative, chained})
        EXPECT_TRUE(QFileInfo(link).isSymLink()) << link.toStdString();
    EXPECT_EQ(entries(dir + QStringLiteral("/relatorios")), QStringList{"real.pdf"});

    // A link to a file not there yet makes the file where the link points.
    const QString dangling = dir + QStringLiteral("/pendente.pdf");
    // The folder relatorios exists; only the file in it is missing.
    ASSERT_EQ(::symlink("relatorios/novo.pdf", local(dangling).c_str()), 0);
    replace(dangling, "criado");
    EXPECT_TRUE(QFileInfo(dangling).isSymLink());
    EXPECT_EQ(testsupport::fileContents(dir + QStringLiteral("/relatorios/novo.pdf")), "criado");
}

// Permission bits do not stop the superuser from opening a file for writing, so the refusal has to
// come from looking at the mode and not from a failed open.
TEST(OutputFile, aFileWithoutWritePermissionIsRefusedForTheSuperuserToo)
{
    const QString target = testsupport::tempDir() + QStringLiteral("/somente-leitura.pdf");
    ASSERT_TRUE(testsupport::writeFile(target, "antigo"));
    ::chmod(local(target).c_str(), 0444);
    EXPECT_TRUE(errorOf(target).contains(QStringLiteral("somente leitura")));
    EXPECT_EQ(testsupport::fileContents(target), "antigo");
}

TEST(OutputFile, temporaryFilesOfKilledRunsAreRemovedByTheNextRunForTheTarget)
{
    const QString dir = testsupport::tempDir();
    const QString target = dir + QStringLiteral("/sumario.pdf");
    // Leftovers of this target: a dot, the target's name, the mark, hexadecimal digits and .tmp.
    // No process holds a lock on them, which is what marks them as abandoned.
    const QStringList abandoned{".sumario.pdf.sumario-0badcafe.tmp",
                                ".sumario.pdf.sumario-12345678.tmp"};
    // Near misses that must survive: another target's name, an x among the hexadecimal digits, no
    // target name at all, and no leading dot.
    const QStringList others{
        ".outro.pdf.sumario-0badcafe.tmp",   // another target's
        ".sumario.pdf.sumario-0badcafx.tmp", // not a name of ours
        ".0badcafe.tmp",                     // nor this one
        "sumario.pdf.sumario-0badcafe.tmp",
    };
    for (const QString &name : abandoned + others)
        ASSERT_TRUE(testsupport::writeFile(dir + u'/' + name, "resto"));
    // One whose writer is still at work: it holds its lock.
    const QString busy = QStringLiteral(".sumario.pdf.sumario-aaaabbbb.tmp");
    ASSERT_TRUE(testsupport::writeFile(dir + u'/' + busy, "em uso"));
    // An flock belongs to the open file, not to the process, so this lock also stands against a
    // second open made by this same process. It can be exclusive even on a read-only descriptor.
    const int held = ::open(local(dir + u'/' + busy).c_str(), O_RDONLY);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    replace(target, "novo");
    ::close(held);

    // What must remain is the near misses, the file still locked and the target. Both lists are
    // sorted before comparing, so only the names count.
    QStringList expected = others;
    expected << busy << QStringLiteral("sumario.pdf");
    QStringList left = entries(dir);
    left.sort();
    expected.sort();
    EXPECT_EQ(left, expected);
}

TEST(OutputFile, anUnfinishedFileLeavesNothingBehind)
{
    const QString dir = testsupport::tempDir();
    const QString target = dir + QStringLiteral("/sumario.pdf");
    ASSERT_TRUE(testsupport::writeFile(target, "antigo"));
    {
        // The block ends without a commit, so the destructor has to discard the partial file.
        report::OutputFile out(target);
        out.write("meio", 4);
    }
    EXPECT_EQ(testsupport::fileContents(target), "antigo");
    EXPECT_EQ(entries(dir), QStringList{"sumario.pdf"});
}

// Does nothing; its address is what the test compares to recognise the host's handler.
void sentinel(int) {}

// Each signal is raised in a forked child, since handling it ends the process. The parent then
// checks the exit code and the folder.
TEST(OutputFile, anInterruptRemovesThePartialFileAndEndsWithTheSignalsCode)
{
    const QString dir = testsupport::tempDir();
    const QString target = dir + QStringLiteral("/sumario.pdf");
    ASSERT_TRUE(testsupport::writeFile(target, "antigo"));
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // The handlers must be in place before the signal is raised. The child's last line
            // exits with 0, so a signal that fails to end the process shows up as a wrong code.
            const report::InterruptCleanup cleanup;
            report::OutputFile out(target);
            out.write("meio", 4);
            ::raise(signal);
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The child must have exited by itself; one killed by the signal's default action would
        // fail here.
        ASSERT_TRUE(WIFEXITED(status));
        // The shell's convention: SIGINT, number 2, gives 130, and SIGTERM, number 15, gives 143.
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        EXPECT_EQ(testsupport::fileContents(target), "antigo");
        EXPECT_EQ(entries(dir), QStringList{"sumario.pdf"});
    }
}

TEST(OutputFile, theHostsOwnSignalHandlingComesBackAfterTheBatchRun)
{
    struct sigaction mine
    {
    };
    mine.sa_handler = sentinel;
    // Keeps the handling the test program started with, so that it can be put back at the end.
    struct sigaction before[3];
    const int interrupts[] = {SIGTERM, SIGINT, SIGHUP};
    for (int i = 0; i < 3; ++i)
        ::sigaction(interrupts[i], &mine, &before[i]);
    {
        const report::InterruptCleanup cleanup;
        // Passing a null new action only reads the current one.
        struct sigaction during
        {
        };
        ::sigaction(SIGTERM, nullptr, &during);
        EXPECT_NE(during.sa_handler, &sentinel);
    }
    for (int i = 0; i < 3; ++i) {
        // One call does both jobs: it restores the test program's own handling and returns what
        // was in force, which must be the sentinel that the cleanup object gave back.
        struct sigaction after
        {
        };
        ::sigaction(interrupts[i], &before[i], &after);
        EXPECT_EQ(after.sa_handler, &sentinel) << interrupts[i];
    }
}

// Runs the clean-up at the worst moment, through the rename() above. The writer's lock has to last
// until the rename, or its finished file would be deleted as abandoned.
TEST(OutputFile, theTemporaryFileStaysHeldUntilItHasTheTargetsName)
{
    const QString dir = testsupport::tempDir();
    const QString target = dir + QStringLiteral("/sumario.pdf");
    ASSERT_TRUE(testsupport::writeFile(target, "antigo"));
    // On only around this one replacement. errorOf() turns a refusal into text, so the flag is
    // also cleared when the replacement fails.
    cleanUpBeforeRename = true;
    const QString error = errorOf(target);
    cleanUpBeforeRename = false;
    EXPECT_EQ(error.toStdString(), "");
    EXPECT_EQ(testsupport::fileContents(target), "novo");
    EXPECT_EQ(entries(dir), QStringList{"sumario.pdf"});
}

TEST(OutputFile, aFileThisProcessHasOpenIsNeverReplacedWhateverNameLeadsToIt)
{
    const QString dir = testsupport::tempDir();
    const QString open = dir + QStringLiteral("/banco.db");
    ASSERT_TRUE(testsupport::writeFile(open, "o banco"));
    const QString link = dir + QStringLiteral("/atalho.pdf");
    const QString hard = dir + QStringLiteral("/outro-nome.pdf");
    ASSERT_EQ(::symlink("banco.db", local(link).c_str()), 0);
    // A hard link is a second name for the same file, with nothing to follow. Only the file's
    // identity, not its path, tells that it is the open one.
    ASSERT_EQ(::link(local(open).c_str(), local(hard).c_str()), 0);
    // Being open for reading is enough to have the file refused.
    const int fd = ::open(local(open).c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    for (const QString &target : {open, link, hard}) {
        SCOPED_TRACE(target.toStdString());
        EXPECT_TRUE(errorOf(target).contains(QStringLiteral("está aberto por esta execução")))
            << errorOf(target).toStdString();
        EXPECT_EQ(testsupport::fileContents(open), "o banco");
    }
    ::close(fd);
    // Once the descriptor is closed the same link is accepted, so the open file was the cause of
    // the refusals.
    EXPECT_EQ(errorOf(link).toStdString(), "");
    EXPECT_EQ(testsupport::fileContents(open), "novo");
}

TEST(OutputFile, aLinkAnotherUserPlantedInASharedStickyFolderIsNotFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "giving a link to another user needs the superuser";
    const QString dir = testsupport::tempDir();
    const QString shared = dir + QStringLiteral("/compartilhada");
    ASSERT_TRUE(QDir().mkdir(shared));
    // Everyone may create files here, but the sticky bit lets only an entry's owner, the folder's
    // owner or the superuser remove or rename it, as in /tmp.
    ASSERT_EQ(::chmod(local(shared).c_str(), 01777), 0);
    const QString victim = dir + QStringLiteral("/sistema.conf");
    ASSERT_TRUE(testsupport::writeFile(victim, "do sistema"));
    constexpr uid_t kOther = 4242;
    // Makes a link in the shared folder and gives it to the owner asked for. lchown changes the
    // link itself; chown would follow it and change the victim.
    const auto plant = [&](const QString &name, const QString &to, uid_t owner) {
        const QString link = shared + u'/' + name;
        EXPECT_EQ(::symlink(local(to).c_str(), local(link).c_str()), 0);
        EXPECT_EQ(::lchown(local(link).c_str(), owner, owner), 0);
        return link;
    };
    const QString planted = plant(QStringLiteral("relatorio.pdf"), victim, kOther);
    EXPECT_TRUE(errorOf(planted).contains(QStringLiteral("link simbólico de outro usuário")))
        << errorOf(planted).toStdString();
    EXPECT_EQ(testsupport::fileContents(victim), "do sistema");

    const QString where = dir + QStringLiteral("/novo-arquivo");
    const QString dangling = plant(QStringLiteral("pendente.pdf"), where, kOther);
    // A planted link to a missing file must not lead to that file being created either.
    EXPECT_FALSE(errorOf(dangling).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(where));

    // The user's own link, and the folder owner's, are followed as before.
    const QString own = plant(QStringLiteral("meu.pdf"), victim, ::geteuid());
    EXPECT_EQ(errorOf(own).toStdString(), "");
    EXPECT_EQ(testsupport::fileContents(victim), "novo");
    // The link's owner now also owns the folder, so the link refused above becomes acceptable
    // without having changed itself.
    ASSERT_EQ(::chown(local(shared).c_str(), kOther, kOther), 0);
    EXPECT_EQ(errorOf(planted).toStdString(), "");
}

TEST(OutputFile, aUserWhoCannotKeepTheOwnerKeepsTheGroupTheyBelongTo)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "running as another user needs the superuser";
    const QString dir = testsupport::tempDir();
    // The other user has to create the temporary file in this folder and rename it there, which
    // takes write permission on the folder and not just on the target.
    ASSERT_EQ(::chmod(local(dir).c_str(), 0777), 0);
    const QString target = dir + QStringLiteral("/equipe.pdf");
    ASSERT_TRUE(testsupport::writeFile(target, "antigo"));
    constexpr gid_t kTeam = 4343;
    ASSERT_EQ(::chown(local(target).c_str(), 0, kTeam), 0);
    ASSERT_EQ(::chmod(local(target).c_str(), 0664), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A member of the file's group, not its owner.
        const gid_t groups[] = {kTeam};
        // The groups go first: after setuid() the process is no longer the superuser and could not
        // change them. Code 2 marks a failed preparation, apart from 1 for a refused replacement.
        if (::setgroups(1, groups) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        try {
            replace(target, "novo");
        } catch (const report::ReportError &) {
            ::_exit(1);
        }
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    struct stat after
    {
    };
    ASSERT_EQ(::stat(local(target).c_str(), &after), 0);
    EXPECT_EQ(testsupport::fileContents(target), "novo");
    // The replacement is a new file made by user 65534, who cannot give it to the superuser. A
    // member may, however, hand it to the team's group, which keeps the others' access.
    EXPECT_EQ(after.st_uid, 65534u);
    EXPECT_EQ(after.st_gid, kTeam);
    EXPECT_EQ(after.st_mode & 07777, 0664u);
}

TEST(OutputFile, anInterruptIgnoredWhenTheRunStartsStaysIgnored)
{
    const QString dir = testsupport::tempDir();
    const QString target = dir + QStringLiteral("/sumario.pdf");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGHUP, SIG_IGN); // as nohup starts it
        {
            // Created after the signal was set to be ignored, so it has to notice that and leave
            // SIGHUP alone.
            const report::InterruptCleanup cleanup;
            report::OutputFile out(target);
            out.write("inteiro", 7);
            ::raise(SIGHUP);
            // Reached only if the raised signal did nothing.
            out.commit();
        }
        // Read after the inner block, so it also proves that the cleanup object's destructor left
        // the signal ignored.
        struct sigaction after
        {
        };
        ::sigaction(SIGHUP, nullptr, &after);
        ::_exit(after.sa_handler == SIG_IGN ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(testsupport::fileContents(target), "inteiro");
}

TEST(OutputFile, aPipeWhoseReaderHasGoneFailsTheWriteWithoutEndingTheProcess)
{
    const QString fifo = testsupport::tempDir() + QStringLiteral("/fila");
    ASSERT_EQ(::mkfifo(local(fifo).c_str(), 0644), 0);
    // No batch run's handlers: a window printing to the pipe.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Opened in the child, so that its close leaves the pipe without a reader; the parent
        // never opens it.
        const int reader = ::open(local(fifo).c_str(), O_RDONLY | O_NONBLOCK);
        // Has to come while the reader is still there, since a pipe without one is refused on
        // opening and the write would never be tried.
        report::OutputFile out(fifo);
        ::close(reader);
        try {
            out.write("sem leitor", 10);
        } catch (const report::ReportError &) {
            // A SIGPIPE that was only blocked and left pending could still end the process later.
            // Code 2 reports that case, and 1 a write that did not fail.
            sigset_t pending;
            sigpending(&pending);
            ::_exit(sigismember(&pending, SIGPIPE) ? 2 : 0);
        }
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(OutputFile, theSpreadsheetIsWrittenBesideItsTargetNotInTheTemporaryFolder)
{
    const QString dir = testsupport::tempDir();
    const QByteArray savedTmp = qgetenv("TMPDIR");
    // Names a folder that does not exist, so a temporary file created there would make the save
    // fail.
    qputenv("TMPDIR", (dir + QStringLiteral("/nao-existe")).toLocal8Bit());
    report::Workbook book;
    book.sheet(0).writeText(0, 0, QStringLiteral("célula"));
    const QString target = dir + QStringLiteral("/planilha.xlsx");
    EXPECT_NO_THROW(book.save(target));
    qputenv("TMPDIR", savedTmp);
    // An .xlsx file is a ZIP archive, and these begin with the letters PK.
    EXPECT_TRUE(testsupport::fileContents(target).startsWith("PK"));
    EXPECT_EQ(entries(dir), QStringList{"planilha.xlsx"});
}

} // namespace
