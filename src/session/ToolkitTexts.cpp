/*
 * Supplies the built-in part of the toolkit's translation as one INI text held in the program, so
 * these texts need no file beside the executable.
 */
#include "ToolkitTexts.h"

namespace session {

// The order of the sections matters: the data module selects one by position, language number
// minus one, so language 2 takes index 1, Spanish. The empty English section has to stay, because
// it gives language 3 its index 2.
QString toolkitTexts()
{
    // The print dialog's and the file dialog's texts that qtbase_es and qtbase_pt_BR lack.
    return QString::fromUtf8(R"ini(
[Portuguese]
QAbstractFileIconProvider|Drive=Unidade
QAbstractFileIconProvider|Folder=Pasta

[Spanish]
QPrintSettingsOutput|Pages=Páginas
QPrintSettingsOutput|Specify pages or ranges separated by commas. Ranges are specified by two numbers separated by a hyphen. E.g: 3,5-7,9 prints pages 3, 5, 6, 7 and 9.=Indique páginas o intervalos separados por comas. Un intervalo son dos números separados por un guion. Por ejemplo: 3,5-7,9 imprime las páginas 3, 5, 6, 7 y 9.
QPrintSettingsOutput|Double Sided Printing=Impresión a doble cara
QPrintSettingsOutput|Off=Desactivada
QPrintSettingsOutput|Long side binding=Encuadernación por el lado largo
QPrintSettingsOutput|Short side binding=Encuadernación por el lado corto
QPrintPropertiesWidget|Advanced=Avanzado
QPrintPropertiesWidget|There are conflicts in some options. Please fix them.=Hay conflictos en algunas opciones. Corríjalos, por favor.
QAbstractFileIconProvider|Drive=Unidad
QAbstractFileIconProvider|Folder=Carpeta

[English]
)ini");
}

} // namespace session
