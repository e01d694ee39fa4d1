#pragma once

#include "RawDb.h"

#include <QString>
#include <QStringList>
#include <QVariant>

// Days since 1899-12-30 of a local date and time, as the host's DATE columns hold them.
double day(int year, int month, int dayOfMonth, int hour = 0, int minute = 0);

// A small host database whose report totals are worked out by hand in the tests:
//   company 7 "Frigorífico Teste", stores 10 "Câmara Teste" and 11, four products 101..104;
//   inventory 50 (Finalizado, stock base date 2024-05-09 14:00) with lines 501..504,
//   inventory 51 (Iniciado, no stock base date, counting ended 2024-06-20 16:00) with line 511,
//   inventory 52 (Pendente) with line 521 and nothing on it;
//   price tables 10 (key 1), 20 (key 2) and 30 (key 3, cancelled); parameters for company 7.
void insertReportFixture(RawDb &db);

// A fresh database file with the host schema (role password "segredo") and the host objects.
QString newSchemaFile();

// A schema file filled with the fixture.
QString newFixtureFile();

namespace hostfixture {

inline const QString kRolePassword = QStringLiteral("Pa\"s's wörd");

// The host's own database session on a fresh embedded host database (schema only): the handle
// the host hands to the library, and raw SQL on it as the host would run it.
class HostDatabase
{
public:
    explicit HostDatabase(const QString &rolePassword = kRolePassword);
    ~HostDatabase();
    HostDatabase(const HostDatabase &) = delete;
    HostDatabase &operator=(const HostDatabase &) = delete;

    sqlite3 *handle() const { return m_db.handle(); }
    const QString &path() const { return m_path; }

    void exec(const QString &sql);
    // A hand-over row as the host writes it; an invalid value is a null c_value.
    void addRow(const QString &name, double position, const QVariant &value);
    // The names in the session table, in insertion order.
    QStringList sessionNames();
    // Closes the session; false when someone left statements open on it.
    bool close();

private:
    QString m_path;
    RawDb m_db;
};

} // namespace hostfixture
