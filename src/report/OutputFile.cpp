#include "OutputFile.h"

#include "ReportError.h"
#include "base/LanguageDispatch.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <cctype>

namespace report {

namespace platform = base::platform;

namespace {

// A temporary file is named after its target with a marker of ours and a random part:
// ".<target>.sumario-<8 hex digits>.tmp". Its writer holds it for as long as it lives, so a file
// of that name that nobody holds belongs to a run that ended without removing it.
const QString kMarker = QStringLiteral(".sumario-");
const QString kSuffix = QStringLiteral(".tmp");
constexpr int kHexDigits = 8;
constexpr int kMaxNamePart = 200; // the whole name stays within a folder entry's limit

QString temporaryPrefix(const QString &name)
{
    return u'.' + name.left(kMaxNamePart) + kMarker;
}

bool isTemporaryOf(const QString &entry, const QString &prefix)
{
    if (entry.size() != prefix.size() + kHexDigits + kSuffix.size() || !entry.startsWith(prefix) ||
        !entry.endsWith(kSuffix))
        return false;
    for (qsizetype i = prefix.size(); i < prefix.size() + kHexDigits; ++i) {
        if (!std::isxdigit(static_cast<unsigned char>(entry[i].toLatin1())))
            return false;
    }
    return true;
}

void removeAbandoned(const QString &folder, const QString &name)
{
    const QString prefix = temporaryPrefix(name);
    // Listed whole and matched here: a name filter would read the target's own '[' or '*'.
    const QDir dir(folder);
    for (const QString &entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (isTemporaryOf(entry, prefix))
            platform::removeIfAbandoned(dir.filePath(entry));
    }
}

} // namespace

// --- OutputFile ---

OutputFile::OutputFile(const QString &target) : m_target(target)
{
    try {
        open(platform::inspect(target));
    } catch (const platform::SystemError &error) {
        refuse(error.reason());
    }
}

void OutputFile::open(const platform::FileInfo &target)
{
    switch (target.kind) {
    case platform::FileKind::Missing:
        createTemporary(platform::folderOf(target.path), platform::nameOf(target.path));
        break;
    case platform::FileKind::Regular:
        if (!target.anyWritePermission)
            refuse(QStringLiteral("o arquivo é somente leitura"));
        // The database under the report, say: a new file in its place would leave this run on
        // the old one and everyone else on a report.
        if (target.openHere)
            refuse(base::translated(
                       {QStringLiteral("%1 está aberto por esta execução (o banco de dados ou um "
                                       "arquivo que ela lê), e não é substituído"),
                        QStringLiteral("%1 está abierto por esta ejecución (la base de datos o "
                                       "un archivo que lee), y no se reemplaza"),
                        QStringLiteral("%1 is open in this run (the database or a file it "
                                       "reads), and is not replaced")})
                       .arg(target.path));
        platform::checkWritable(target);
        createTemporary(platform::folderOf(target.path), platform::nameOf(target.path));
        platform::copyPermissions(m_file, target);
        break;
    case platform::FileKind::Folder:
        platform::openDirectly(target); // fails with the system's own words for a folder
        refuse(QStringLiteral("é uma pasta"));
    case platform::FileKind::Socket:
        refuse(QStringLiteral("é um socket, não um arquivo"));
    case platform::FileKind::Pipe:
    case platform::FileKind::Other:
        m_file = platform::openDirectly(target);
        if (!m_file.isOpen())
            refuse(QStringLiteral("é um pipe (FIFO) sem leitor"));
        m_written = target.path;
        m_writtenPath = QFile::encodeName(m_written).toStdString();
        return;
    }
    m_final = target.path;
}

void OutputFile::createTemporary(const QString &folder, const QString &name)
{
    removeAbandoned(folder, name);
    const QString prefix = folder + u'/' + temporaryPrefix(name);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString random = QStringLiteral("%1").arg(
            quint32(QRandomGenerator::global()->generate()), kHexDigits, 16, QLatin1Char('0'));
        const QString path = prefix + random + kSuffix;
        m_file = platform::createHeld(path);
        if (!m_file.isOpen())
            continue;
        m_written = path;
        m_writtenPath = QFile::encodeName(path).toStdString();
        m_slot = platform::removeOnInterrupt(path);
        return;
    }
    refuse(QStringLiteral("não foi possível criar um arquivo temporário"));
}

OutputFile::~OutputFile()
{
    m_file = {};
    if (!m_final.isEmpty())
        platform::removeFile(m_written);
    platform::disarmRemoval(m_slot);
}

void OutputFile::refuse(const QString &reason) const
{
    // The reasons are worded in Portuguese where they arise; the user reads them in the
    // session's language. The system's own words stay as the system gave them.
    static const QList<QStringList> reasons{
        {QStringLiteral("o arquivo é somente leitura"),
         QStringLiteral("el archivo es de solo lectura"), QStringLiteral("the file is read-only")},
        {QStringLiteral("é uma pasta"), QStringLiteral("es una carpeta"),
         QStringLiteral("it is a folder")},
        {QStringLiteral("é um socket, não um arquivo"),
         QStringLiteral("es un socket, no un archivo"),
         QStringLiteral("it is a socket, not a file")},
        {QStringLiteral("é um pipe (FIFO) sem leitor"),
         QStringLiteral("es un pipe (FIFO) sin lector"),
         QStringLiteral("it is a pipe (FIFO) without a reader")},
        {QStringLiteral("não foi possível criar um arquivo temporário"),
         QStringLiteral("no fue posible crear un archivo temporal"),
         QStringLiteral("no temporary file could be created")},
    };
    QString said = reason;
    for (const QStringList &texts : reasons) {
        if (texts.first() == reason)
            said = base::translated(texts);
    }
    throw ReportError(base::translated({QStringLiteral("Não foi possível gravar o arquivo %1: %2."),
                                        QStringLiteral("No fue posible grabar el archivo %1: %2."),
                                        QStringLiteral("The file %1 could not be written: %2.")})
                          .arg(m_target, said));
}

void OutputFile::write(const char *data, std::size_t size)
{
    try {
        m_file.write(data, size);
    } catch (const platform::SystemError &error) {
        refuse(error.reason());
    }
}

void OutputFile::commit()
{
    try {
        // Without the flush, a power cut after the rename can leave the name on an empty file.
        if (!m_final.isEmpty())
            m_file.flush();
        // A full disk may show only at the close (network file systems).
        if (m_final.isEmpty()) {
            m_file.close();
            return;
        }
        platform::replace(m_file, m_written, m_final);
    } catch (const platform::SystemError &error) {
        refuse(error.reason());
    }
    m_final.clear();
    platform::disarmRemoval(m_slot);
}

} // namespace report
