#pragma once

#include <QString>

class RawDb;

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
