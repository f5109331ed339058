/*
 * Turns a media control error number into its German description. mciErrorText first checks that
 * the number minus the error base 256 fits in a signed 16-bit range, and raises overflow when it
 * does not. It then looks the number up in a table that is built once, and answers that text. A
 * number with no entry gets a generic text carrying the offset.
 */
#include "platform/mci/error_text.hpp"

#include <map>

#include "frame/error.hpp"

namespace zorbel::mci {

namespace {

// The table is a function-local static, so it is built on the first call and its initialization is
// safe across threads. Numbers with no entry, such as 258, 260 or 283, get the generic text.
const std::map<int32_t, const char*>& errorTexts() {
    static const std::map<int32_t, const char*> texts{
        {257, "Ungültige Geräte-ID"},
        {259, "Unbekanntes Schlüsselwort"},
        {261, "Unbekannter Befehl"},
        {262, "Hardware-Fehler"},
        {263, "Ungültiger Gerätename"},
        {264, "Zu wenig Speicher"},
        {265, "Gerät offen"},
        {266, "Treiber kann nicht geladen werden"},
        {267, "Befehlszeichenfolge fehlt"},
        {268, "Parameter-Überlauf"},
        {269, "String-Argument fehlt"},
        {270, "Ungültiger Integer"},
        {271, "Parser internal"},
        {272, "Interner Treiberfehler"},
        {273, "Parameter fehlt"},
        {274, "Funktion nicht unterstützt"},
        {275, "Datei nicht gefunden"},
        {276, "Gerät nicht bereit"},
        {277, "Interner Fehler"},
        {278, "Treiberfehler"},
        {279, "Kann nicht alles benutzen"},
        {280, "Mehrere"},
        {281, "Erweiterung nicht gefunden"},
        {282, "Außerhalb des gültigen Bereichs"},
        {284, "Flags nicht kompatibel"},
        {286, "Datei nicht gespeichert"},
        {287, "Gerätetyp benötigt"},
        {288, "Gerät abgesperrt"},
        {289, "Geräte-Alias berits vorhanden"},
        {290, "Ungültige Konstante"},
        {291, "Gemeinsames Öffnen erforderlich"},
        {292, "Gerätename fehlt"},
        {293, "Ungültiges Zeitformat"},
        {294, "Keine abschließenden Anführungszeichen"},
        {295, "Flags bereits vorhanden"},
        {296, "Ungültige Datei"},
        {297, "Null-Parameter"},
        {298, "Unbenannte Ressource"},
        {299, "'New' benötigt Alias"},
        {300, "Automatische Benachrichtigung beim Öffnen fehlgeschlagen"},
        {301, "Kein Element erlaubt"},
        {302, "Funktion in diesem Kontext nicht zulässig"},
        {303, "Automatisches Öffnnen nicht möglich"},
        {304, "Dateiname benötigt"},
        {305, "Zusätzliche Zeichen ungültig"},
        {306, "Gerät nicht installiert"},
        {307, "Fehler beim CD-Zugriff"},
        {308, "CD-Auswahl"},
        {309, "Laufwerks-Auswahl"},
        {310, "Ungültige Längenangabe"},
        {311, "Ungültige gerade Längenangabe"},
        {312, "Kein Integer"},
        {320, "Wave: Tonquelle bereits in Benutzung"},
        {321, "Wave: SET Tonquelle in Benutzung"},
        {322, "Wave: Aufnahmequelle bereits in Benutzung"},
        {323, "Wave: SET Aufnahmequelle in Benutzung"},
        {324, "Wave: Tonquelle nicht angegeben"},
        {325, "Wave: Aufnahmequelle nicht angegeben"},
        {326, "Wave: Tonquelle untauglich"},
        {327, "Wave: SET Tonquelle untauglich"},
        {328, "Wave: Aufnahmequelle untauglich"},
        {329, "Wave: SET Aufnahmequelle untauglich"},
        {336, "MIDI-Sequencer: Division nicht kompatibel"},
        {337, "MIDI-Sequencer: Anschluß bereits in Benutzung"},
        {338, "MIDI-Sequencer: Anschluß existiert nicht"},
        {339, "MIDI-Sequencer: Anschluß keinem Gerät zugeordnet"},
        {340, "MIDI-Sequencer: Allgemeiner Fehler"},
        {341, "MIDI-Sequencer: Timer-Fehler"},
        {342, "MIDI-Sequencer: Kein Anschluß angegeben"},
        {343, "MIDI-Sequencer: Keine MIDI-Umgebung aktiv"},
        {346, "Kein Fenster"},
        {347, "Erstellen des Fensters fehlgeschlagen"},
        {348, "Datei-Lesefehler"},
        {349, "Datei-Schreibfehler"},
    };
    return texts;
}

}  // namespace

std::string mciErrorText(int32_t errorCode) {
    // The offset is what the generic text shows: 283 gives 27, so the answer is "Unbekannter
    // Fehler Nr. 27".
    const int32_t offset = errorCode - 256;
    // The range check runs before the lookup. For 40000 the offset is 39744, past 32767, so it
    // raises overflow rather than answering the generic text. Any number below -32512 fails the
    // same way.
    if (offset < INT16_MIN || offset > INT16_MAX) throw Error::runtime(err::kOverflow);
    const auto found = errorTexts().find(errorCode);
    // The table's const char* text is copied into the returned std::string.
    if (found != errorTexts().end()) return found->second;
    return "Unbekannter Fehler Nr. " + std::to_string(offset);
}

}  // namespace zorbel::mci
