#pragma once

#include "ToolkitLocalizer.h"
#include "base/LanguageDispatch.h"
#include "db/Database.h"

#include <QObject>
#include <QTranslator>

namespace session {

// The plug-in's one shared, non-visual container: the connection every query reaches by the
// name Data_Base, the language dispatcher and the localizer of the toolkit's own texts.
class TDataModule_Library : public QObject
{
    Q_OBJECT
public:
    explicit TDataModule_Library(QObject *parent = nullptr);
    ~TDataModule_Library() override;

    // Completes creation: runs DataModuleCreate. Its errors go to the application's error
    // handling; the module is created all the same.
    void create();

    db::Database Database1;
    base::LanguageDispatcher siLangDispatcher_Main;
    ToolkitLocalizer cxLocalizer;
    // The toolkit's own translation of its texts for the active language (none for English);
    // cxLocalizer's texts, when it has them, go before these.
    QTranslator qtTranslations;
    // What qtTranslations leaves untranslated, asked before it.
    ToolkitLocalizer toolkitGaps;

    // Where DataModuleCreate looks for the toolkit's translation: "traducaodevexpress.ini" in the
    // folder of the process's executable (the host's, not the library's).
    QString translationFile;

    // The hand-over lines NAME=value, each ended by CR LF; deletes the rows it read.
    QString LerParametrosSessao();
    // Makes codigo_empresa the current company of the database session.
    void SetEmpresa(double codigo_empresa);
    // Runs after the connection logged in by itself, never when it adopts the host's handle.
    void Database1AfterConnect(db::Database &Sender);
    void DataModuleCreate(QObject *Sender);
    void siLangDispatcher_MainLanguageChanged(int language);
};

extern TDataModule_Library *DataModule_Library;

// The parameter list of Database1 until the host hands over its own.
QStringList designTimeParams();

} // namespace session
