#pragma once

#include "RawDb.h"
#include "TestSupport.h"
#include "forms/AppExceptions.h"
#include "forms/Dialogs.h"
#include "hostdb/HostSchema.h"
#include "hostdb/OracleDialect.h"
#include "plugin/PluginLibrary.h"

#include <QApplication>
#include <QDialog>
#include <QTest>
#include <functional>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace searchtest {

// A small host file of items. Unknown quoted names are refused, as Oracle refuses them (SQLite
// would otherwise read them as text). With the host's schema it carries the hand-over session
// table too, so that the plug-in can start on it as on the host's database.
class ItemFile
{
public:
    explicit ItemFile(bool hostSchema = false)
    {
        if (hostSchema)
            hostdb::createSchema(db, QStringLiteral("segredo"));
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        exec("CREATE TABLE ITEM(ID INTEGER, NOME VARCHAR2(40), GRUPO VARCHAR2(20))");
        exec("INSERT INTO ITEM VALUES (1, 'PICANHA', 'BOVINO'), (2, 'Picanha suína', 'SUINO'),"
             " (3, 'D''AGUA', 'OUTROS'), (4, 'Ação especial', 'OUTROS'), (5, NULL, 'OUTROS'),"
             " (6, 'Cupim', 'BOVINO'), (7, 'DAGUA', 'OUTROS')");
    }
    ItemFile(const ItemFile &) = delete;
    ItemFile &operator=(const ItemFile &) = delete;

    void exec(const char *sql) { file.exec(QString::fromUtf8(sql)); }

    // A table BIG(N) holding 1..rows.
    void addBigTable(int rows)
    {
        exec("CREATE TABLE BIG(N INTEGER)");
        const QByteArray fill = "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s "
                                "WHERE n < " +
                                QByteArray::number(rows) + ") INSERT INTO BIG SELECT n FROM s";
        exec(fill.constData());
    }

    RawDb file;
    sqlite3 *db = file.handle();
};

// The item file attached as Data_Base, for the units below the plug-in.
class HostFile : public ItemFile
{
public:
    HostFile() { database.attach(db); }
    ~HostFile() { database.close(); }

    hostdb::HostConnection database{QStringLiteral("Data_Base"), db::BackendKind::Sqlite};
};

// The plug-in started on the item file as the host starts it, its errors and messages recorded.
class StartedOnItems : public ::testing::Test
{
protected:
    ItemFile host{true};
    QStringList errors;
    QStringList messages;
    int shown = 0;

    void SetUp() override
    {
        plugin::startUp();
        plugin::DBSync(host.db);
        forms::setExceptionHandler(
            [this](const std::exception_ptr &e) { errors.append(forms::exceptionText(e)); });
        forms::setMessageScript([this](const forms::MessageRequest &request) {
            messages.append(request.text);
            return QMessageBox::Ok;
        });
    }
    void TearDown() override
    {
        forms::setDialogScript({});
        forms::setMessageScript({});
        forms::setExceptionHandler({});
        plugin::LibExit();
        plugin::unload();
    }

    // While the next modal dialog shows, `user` acts on it as a person would; its result is
    // what the dialog was left with.
    void whileShown(const std::function<void()> &user)
    {
        forms::setDialogScript([this, user](QDialog &d) -> std::optional<int> {
            ++shown;
            d.show();
            // The offscreen platform never deactivates a hidden window, so showing the same
            // dialog again does not make it active by itself.
            QApplication::setActiveWindow(&d);
            EXPECT_TRUE(QTest::qWaitForWindowActive(&d));
            user();
            const int result = d.result();
            d.hide();
            return result;
        });
    }
};

} // namespace searchtest
