#pragma once

#include "RawDb.h"
#include "TestSupport.h"
#include "hostdb/OracleDialect.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace searchtest {

// A host handle on a small file, attached as Data_Base. Unknown quoted names are refused, as
// Oracle refuses them (SQLite would otherwise read them as text).
class HostFile
{
public:
    HostFile()
    {
        sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
        exec("CREATE TABLE ITEM(ID INTEGER, NOME VARCHAR2(40), GRUPO VARCHAR2(20))");
        exec("INSERT INTO ITEM VALUES (1, 'PICANHA', 'BOVINO'), (2, 'Picanha suína', 'SUINO'),"
             " (3, 'D''AGUA', 'OUTROS'), (4, 'Ação especial', 'OUTROS'), (5, NULL, 'OUTROS'),"
             " (6, 'Cupim', 'BOVINO'), (7, 'DAGUA', 'OUTROS')");
        database.attach(db);
    }
    ~HostFile() { database.close(); }
    HostFile(const HostFile &) = delete;
    HostFile &operator=(const HostFile &) = delete;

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
    hostdb::HostConnection database{QStringLiteral("Data_Base"), db::BackendKind::Sqlite};
};

} // namespace searchtest
