/*
 * Sets up the shared database connection, prepares each session it logs in, and keeps the
 * toolkit's translators in the right order. The constructor fills in the connection's parameters
 * and hooks and registers the language dispatcher; create() then loads the optional translation
 * file. After a login the hook sets role, number formats and company, in that order. A change of
 * language reinstalls the translators, since the order of installation decides which is asked
 * first. The destructor takes back what was registered globally.
 */
#include "U_Datamodule_Library.h"

#include "InstallationSettings.h"
#include "ToolkitTexts.h"
#include "base/FormatSettings.h"
#include "db/DbError.h"
#include "db/Query.h"
#include "forms/AppExceptions.h"
#include "hostdb/OracleDialect.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibraryInfo>
#include <algorithm>

namespace session {

TDataModule_Library *DataModule_Library = nullptr;

namespace {

// The two LIKE patterns in LerParametrosSessao spell this marker out again, so all three have to
// change together.
constexpr char kMarker[] = "*BDE*";
// Of fixed length, so the mask does not show how long the password is.
constexpr char kMaskedPassword[] = "********";

// SET ROLE takes no bind variables, so the password becomes part of the text as a quoted
// identifier. A double quote inside it is doubled: a"b is written "a""b".
QString roleStatement(const QString &password)
{
    QString quoted = password;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return QStringLiteral("SET ROLE QUELA_USER IDENTIFIED BY \"") + quoted + u'"';
}

// The same error without any trace of the password: neither the database's text (which may
// quote the statement) nor the statement the query layer attached carries it.
db::DatabaseError withoutPassword(const db::DatabaseError &error, const QString &password)
{
    QString message = error.message();
    // Replacing an empty string would insert the mask around every character of the message.
    if (!password.isEmpty()) {
        QString doubleQuoted = password;
        doubleQuoted.replace(u'"', QStringLiteral("\"\""));
        QString singleQuoted = password;
        singleQuoted.replace(u'\'', QStringLiteral("''"));
        // Longest first, so a quoted form is masked whole.
        QStringList variants{doubleQuoted, singleQuoted, password};
        // With the password "a (a quote and a letter), the doubled form is ""a. Masking the plain
        // form first would match inside it and leave one quote standing before the mask.
        std::sort(variants.begin(), variants.end(),
                  [](const QString &a, const QString &b) { return a.size() > b.size(); });
        for (const QString &variant : variants)
            message.replace(variant, QLatin1String(kMaskedPassword), Qt::CaseInsensitive);
    }
    // Built anew rather than copied, so the original statement does not come along; the SQL state
    // and native code are kept for callers that tell errors apart by them.
    db::DatabaseError clean(message, error.sqlState(), error.nativeCode());
    clean.setStatement(QStringLiteral("SET ROLE QUELA_USER IDENTIFIED BY ") +
                       QLatin1String(kMaskedPassword));
    return clean;
}

// applicationDirPath needs an application object. Without one the path stays empty, which
// DataModuleCreate treats like a missing file.
QString defaultTranslationFile()
{
    if (!QCoreApplication::instance())
        return {};
    return QCoreApplication::applicationDirPath() + QStringLiteral("/traducaodevexpress.ini");
}

} // namespace

// Server, user and password come from the installation settings, the other entries are fixed.
// DEFAULT COMPANY is read back by Database1AfterConnect as the company in which a session starts.
QStringList designTimeParams()
{
    const InstallationSettings &settings = installationSettings();
    return {
        QStringLiteral("SERVER NAME=") + settings.serverName,
        QStringLiteral("NET PROTOCOL=TNS"),
        QStringLiteral("OPEN MODE=READ/WRITE"),
        QStringLiteral("SCHEMA CACHE SIZE=8"),
        QStringLiteral("LANGDRIVER=BLLT1PT0"),
        QStringLiteral("SQLQRYMODE=SERVER"),
        QStringLiteral("SQLPASSTHRU MODE=SHARED AUTOCOMMIT"),
        QStringLiteral("SCHEMA CACHE TIME=-1"),
        QStringLiteral("MAX ROWS=-1"),
        QStringLiteral("BATCH COUNT=200"),
        QStringLiteral("ENABLE SCHEMA CACHE=FALSE"),
        QStringLiteral("SCHEMA CACHE DIR="),
        QStringLiteral("ENABLE BCD=FALSE"),
        QStringLiteral("ENABLE INTEGERS=FALSE"),
        QStringLiteral("LIST SYNONYMS=NONE"),
        QStringLiteral("ROWSET SIZE=20"),
        QStringLiteral("BLOBS TO CACHE=6144"),
        QStringLiteral("BLOB SIZE=8192"),
        QStringLiteral("USER NAME=") + settings.userName,
        QStringLiteral("PASSWORD=") + settings.password,
        QStringLiteral("DEFAULT COMPANY=1"),
    };
}

TDataModule_Library::TDataModule_Library(QObject *parent)
    : QObject(parent), Database1(QStringLiteral("Data_Base")),
      translationFile(defaultTranslationFile())
{
    setObjectName(QStringLiteral("DataModule_Library"));
    Database1.params = designTimeParams();
    // The host's statements reach the embedded host database translated.
    Database1.dialect = hostdb::oracleDialect();
    // Set before the connection is first opened, so that the first login already gets its role and
    // company.
    Database1.afterConnect = [this](db::Database &sender) { Database1AfterConnect(sender); };
    // The gap texts take effect only when siLangDispatcher_MainLanguageChanged selects a section
    // and activates them. A bad line in them raises an error out of this constructor.
    toolkitGaps.loadFromText(toolkitTexts(), QStringLiteral("toolkitTexts"));
    // Windows created from now on link their translation to this dispatcher.
    base::setMainLanguageDispatcher(&siLangDispatcher_Main);
    connect(&siLangDispatcher_Main, &base::LanguageDispatcher::languageChanged, this,
            &TDataModule_Library::siLangDispatcher_MainLanguageChanged);
}

TDataModule_Library::~TDataModule_Library()
{
    // Both globals are reset only while they still refer to this object, so destroying it does not
    // cut off a module or dispatcher that has taken its place.
    if (DataModule_Library == this)
        DataModule_Library = nullptr;
    if (base::mainLanguageDispatcher() == &siLangDispatcher_Main)
        base::setMainLanguageDispatcher(nullptr);
    // The application keeps only a pointer to an installed translator, so it has to let go of it
    // before the member is destroyed.
    QCoreApplication::removeTranslator(&qtTranslations);
}

void TDataModule_Library::create()
{
    forms::runGuarded([this] { DataModuleCreate(this); });
}

// Reads the marked rows in the order of n_value and strips the marker: a row named *BDE*NET
// PROTOCOL with the value TNS becomes "NET PROTOCOL=TNS". The delete comes last, so a failed read
// leaves the rows in place; after a successful call they are gone, and the caller holds the only
// result.
QString TDataModule_Library::LerParametrosSessao()
{
    db::Query query(QStringLiteral("data_base"));
    query.sql().add(QStringLiteral(
        "select * from quela.quela_session where name like '*BDE*%' order by n_value"));
    query.open();
    QString text;
    for (; !query.eof(); query.next()) {
        QString name = query.fieldByName(QStringLiteral("NAME")).asString();
        name.remove(QLatin1String(kMarker), Qt::CaseSensitive);
        text += name + u'=' + query.fieldByName(QStringLiteral("C_VALUE")).asString() +
                QStringLiteral("\r\n");
    }
    query.close();
    // add() appends a line, so the SELECT has to go before the same query object can run the
    // delete.
    query.sql().clear();
    query.sql().add(QStringLiteral("delete quela.quela_session where name like '*BDE*%'"));
    query.execSql();
    return text;
}

void TDataModule_Library::SetEmpresa(double codigo_empresa)
{
    db::Query query(QStringLiteral("Data_Base"));
    query.sql().add(QStringLiteral("BEGIN QUELA.PKG_QUELA.SET_EMPRESA(:empresa); END;"));
    query.paramByName(QStringLiteral("empresa")).setAsFloat(codigo_empresa);
    query.execSql();
}

void TDataModule_Library::Database1AfterConnect(db::Database &Sender)
{
    // Named after the sender, so the statements reach the connection that has just logged in.
    db::Query query(Sender.databaseName());

    const QString password = installationSettings().rolePassword;
    query.sql().add(roleStatement(password));
    try {
        query.execSql();
    } catch (const db::DatabaseError &e) {
        // Thrown in place of the caught error, whose text and statement may hold the password. The
        // steps below are then skipped.
        throw withoutPassword(e, password);
    }
    // The statement text goes as soon as it ran; nothing later should find it on the query.
    query.sql().clear();

    query.sql().add(QStringLiteral("BEGIN QUELA.SET_NLS_PARAMETERS; END;"));
    query.execSql();

    // A value that textToFloat rejects gives company 1. It is assigned again after the failure, so
    // nothing the attempt may have left in the variable is used.
    double empresa = 1;
    if (!base::textToFloat(Sender.paramValue(u"DEFAULT COMPANY"), empresa))
        empresa = 1;
    query.sql().clear();
    query.sql().add(QStringLiteral("BEGIN QUELA.PKG_QUELA.SET_EMPRESA(:empresa); END;"));
    query.paramByName(QStringLiteral("empresa")).setAsFloat(empresa);
    query.execSql();
}

void TDataModule_Library::DataModuleCreate(QObject *)
{
    // The file is optional: without it the toolkit's own translation and the gap texts still
    // apply.
    if (translationFile.isEmpty() || !QFileInfo::exists(translationFile))
        return;
    cxLocalizer.loadFromFile(translationFile);
    const int count = int(cxLocalizer.languages().size());
    // Takes the second language when there are several, otherwise the only one: three sections
    // give index 1, one gives 0, and none gives -1, which selects no language.
    cxLocalizer.setLanguageIndex(count > 1 ? 1 : count - 1);
    cxLocalizer.setActive(true);
}

void TDataModule_Library::siLangDispatcher_MainLanguageChanged(int language)
{
    // Numbers other than 1 to 3 leave every text as it is, the toolkit's too.
    if (language < 1 || language > base::WindowTranslation::kLanguageCount ||
        !QCoreApplication::instance())
        return;
    // Removed first, so that for English, or when no file can be loaded, none of the previous
    // language's texts remain in use.
    QCoreApplication::removeTranslator(&qtTranslations);
    // Indexed by language minus one: 2 gives qtbase_es, and the null entry stands for English. The
    // range check above keeps the index inside the table, so a higher kLanguageCount needs another
    // entry here.
    static const char *const files[] = {"qtbase_pt_BR", "qtbase_es", nullptr};
    // Without the translation files installed the toolkit keeps its own English texts.
    if (files[language - 1] &&
        qtTranslations.load(QString::fromLatin1(files[language - 1]),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTranslations);
    // The translator installed last is asked first: the gaps before the toolkit's own, the
    // translation file's texts before both.
    toolkitGaps.setActive(false);
    // Relies on the order of the sections in toolkitTexts. Switching off before and on after
    // installs these texts anew, behind qtTranslations and therefore asked earlier.
    toolkitGaps.setLanguageIndex(language - 1);
    toolkitGaps.setActive(true);
    // Only its place in the order is renewed; the language chosen in DataModuleCreate stays
    // selected whatever the new language is.
    if (cxLocalizer.active()) {
        cxLocalizer.setActive(false);
        cxLocalizer.setActive(true);
    }
}

} // namespace session
