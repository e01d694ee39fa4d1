#pragma once

#include "RawDb.h"
#include "hostdb/HostSchema.h"
#include "hostdb/OracleDialect.h"

#include <sqlite3.h>

namespace testsupport {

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

} // namespace testsupport
