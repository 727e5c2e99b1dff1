#include "app/start_options.h"

#include "platform/ascii_case.h"

namespace zz {

namespace {

constexpr size_t kMaxMacroName = 99;

bool contains(const std::string& text, const char* key) {
    std::string slash = std::string("/") + key, minus = std::string("-") + key;
    return text.find(slash) != std::string::npos || text.find(minus) != std::string::npos;
}

// Leading decimal digits, 0 if none; kept in 16 bits like the original setting.
uint16_t leadingNumber(const std::string& s) {
    uint32_t v = 0;
    for (char c : s) {
        if (c < '0' || c > '9') break;
        v = (v * 10 + static_cast<uint32_t>(c - '0')) & 0xFFFF;
    }
    return static_cast<uint16_t>(v);
}

std::string withMacroExtension(std::string name) {
    // The extension is what follows the last point of the file-name part.
    size_t nameStart = name.find_last_of("\\:");
    nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot >= nameStart) name.erase(dot);
    return name + ".BPM";
}

}  // namespace

void applyStartSwitch(StartOptions& o, const std::string& argument, std::vector<std::string>& warnings) {
    std::string a = asciiUpper(argument);
    // The macro switch takes the whole argument as its file name.
    if (a.rfind("/M:", 0) == 0 || a.rfind("-M:", 0) == 0) {
        std::string name = a.substr(3);
        if (name.size() > kMaxMacroName) {
            warnings.push_back("Makroname zu lang (hoechstens 99 Zeichen): " + argument);
            return;
        }
        o.startMacro = withMacroExtension(name);
        return;
    }
    if (contains(a, "EGA")) o.forcedAdapter = VideoAdapter::EGA;
    else if (contains(a, "VGA")) o.forcedAdapter = VideoAdapter::VGA;
    else if (contains(a, "HER")) o.forcedAdapter = VideoAdapter::Hercules;
    else if (contains(a, "SF")) o.standardColours = true;
    else if (contains(a, "CR")) o.enterSendsTerminator = true;
    else if (contains(a, "MI")) o.noMouse = true;
    else if (contains(a, "QE")) o.quitWithoutAsking = true;
    else if (contains(a, "KB")) o.noKeyBar = true;
    else if (contains(a, "M:")) {
        std::string name = a.size() > 3 ? a.substr(3) : std::string();
        if (name.size() > kMaxMacroName) {
            warnings.push_back("Makroname zu lang (hoechstens 99 Zeichen): " + argument);
            return;
        }
        o.startMacro = withMacroExtension(name);
    } else if (contains(a, "AT")) {
        o.connectWaitSeconds = a.size() < 5 ? 0 : leadingNumber(a.substr(4));
    }
}

const std::vector<HostOption>& knownHostOptions() {
    static const std::vector<HostOption> options = {
        {"help", "", "diese Übersicht"},
        {"version", "", "die Version des Programms"},
        {"headless", "", "ohne Fenster; die Eingaben kommen aus --script"},
        {"script", "DATEI", "Skript eines Laufs ohne Fenster (Befehle unten)"},
        {"scale", "N", "Vergrößerung des Fensters (sonst so groß wie es passt)"},
        {"fullscreen", "", "im Vollbild starten; Alt+Enter schaltet um"},
        {"adapter", "ega|vga|her", "Grafikkarte, wenn kein Schalter sie wählt (sonst VGA)"},
        {"colours", "reduced|exact", "Seitenfarben auf 16 verringert (Vorgabe) oder genau"},
        {"drive", "D:/pfad", "DOS-Laufwerk auf ein Verzeichnis legen (mehrfach möglich)"},
        {"userdatakey", "20 HEXZIFFERN", "Schlüssel der Teilnehmerdateien (.BPT)"},
        {"service", "HOST[:PORT]", "Zugang über das Netz zu diesem Dienst"},
        {"isdn-map", "NUMMER=HOST[:PORT]", "ISDN-Rufnummer auf einen TCP-Dienst legen (mehrfach möglich; sonst LANPATH)"},
        {"com1", "GERÄT", "Gerät der seriellen Schnittstelle COM1 (sonst /dev/ttyS0)"},
        {"com2", "GERÄT", "Gerät von COM2 (sonst /dev/ttyS1)"},
        {"com3", "GERÄT", "Gerät von COM3 (sonst /dev/ttyS2)"},
        {"com4", "GERÄT", "Gerät von COM4 (sonst /dev/ttyS3)"},
        {"lpt1", "DATEI|'|BEFEHL'", "Drucker LPT1: Datei (sonst LPT1.PRN im Startverzeichnis) oder Druckbefehl"},
        {"lpt2", "DATEI|'|BEFEHL'", "Drucker LPT2 (sonst LPT2.PRN)"},
        {"lpt3", "DATEI|'|BEFEHL'", "Drucker LPT3 (sonst LPT3.PRN)"},
        {"lpt4", "DATEI|'|BEFEHL'", "Drucker LPT4 (sonst LPT4.PRN)"},
        {"render", "DATEI", "Seiten ohne Verbindung als Bild ausgeben (weitere Dateien folgen)"},
        {"png", "AUSGABE", "beim Ausgeben: PNG-Datei oder Verzeichnis"},
        {"text", "", "beim Ausgeben: die Seitenzeilen als Text"},
        {"fonts", "VERZEICHNIS", "beim Ausgeben: Ort der Zeichensätze"},
        {"print-preview", "DRUCKDATEI", "was ein Nadeldrucker aus der Datei macht, als Bild nach --png"},
        {"macro-shell", "on|off", "Makros dürfen DOS-Befehle aus Text vom Dienst bilden (sonst Fehler 413)"},
        {"macro", "DATEI.BPM", "ein Makro bis zu seinem Ende ausführen und beenden (Status 0 bei Erfolg, sonst 1)"},
        {"macro-vars", "AUSGABE.txt", "nach --macro die Variablen als NAME=Wert-Zeilen schreiben"},
        {"macro-scramble-key", "14 HEXZIFFERN", "Schlüssel der Makrofunktionen ZVE und ZEN (keine Geheimhaltung)"},
    };
    return options;
}

bool isKnownHostOption(const std::string& name) {
    for (const HostOption& o : knownHostOptions())
        if (name == o.name) return true;
    return false;
}

std::string usageText() {
    std::string u = "Aufruf: zozizozu [SCHALTER] [--OPTION[=WERT]] ...\n"
                    "        zozizozu --render=DATEI [DATEI|ORDNER ...] --png=AUSGABE [--text]\n"
                    "        zozizozu --print-preview=DRUCKDATEI --png=AUSGABE.png\n"
                    "\n"
                    "DOS-Schalter (mit / oder -, Groß- und Kleinschreibung gleich):\n"
                    "  /EGA /VGA /HER  Grafikkarte\n"
                    "  /SF             Standardfarben der Oberfläche\n"
                    "  /CR             die beiden Enter-Tasten online vertauschen\n"
                    "  /MI             ohne Maus\n"
                    "  /QE             Beenden ohne Rückfrage\n"
                    "  /KB             ohne Tastenleiste\n"
                    "  /M:NAME         Makro NAME.BPM nach dem Start ausführen\n"
                    "  /AT:N           Wartezeit beim Verbinden in Sekunden (sonst 45)\n"
                    "\n"
                    "Optionen (auch als NAME=WERT in zozizozu.host; die Befehlszeile gilt zuerst):\n";
    for (const HostOption& o : knownHostOptions()) {
        std::string left = std::string("  --") + o.name;
        if (*o.value) left += std::string("=") + o.value;
        // Padded by characters, not bytes: the texts are UTF-8.
        size_t width = 0;
        for (unsigned char c : left) width += (c & 0xC0) != 0x80;
        left.append(width < 32 ? 32 - width : 1, ' ');
        u += left + o.help + "\n";
    }
    u += "\n"
         "Skriptbefehle (eine Zeile je Befehl, # beginnt einen Kommentar):\n"
         "  key NAME          eine Taste (F1, Shift+F1, Alt+F4, Enter, Esc, KP+, ein Zeichen, ein Tastencode)\n"
         "  text TEXT         die Zeichen nacheinander tippen\n"
         "  move X Y          den Zeiger auf Pixel X, Y stellen\n"
         "  press|release B   Maustaste left, right oder middle\n"
         "  click X Y [B]     bewegen, drücken, loslassen\n"
         "  wait N            N Zeitticks (18,2 je Sekunde) vergehen lassen\n"
         "  shot DATEI.png    Bildschirmfoto\n"
         "  dump DATEI.txt    die Seitenzeilen als Text\n"
         "  waitfor TEXT [S]  warten, bis eine Seitenzeile TEXT enthält (sonst 10 Sekunden)\n";
    return u;
}

CommandLine parseCommandLine(const std::vector<std::string>& args) {
    CommandLine cl;
    for (const std::string& arg : args) {
        if (arg.size() > 2 && arg[0] == '-' && arg[1] == '-') {
            size_t eq = arg.find('=');
            std::string name = arg.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
            std::string value = eq == std::string::npos ? std::string() : arg.substr(eq + 1);
            if (!isKnownHostOption(name)) {
                cl.unknownOptions.push_back(arg);
                continue;
            }
            cl.hostOptions.emplace(name, value);
            continue;
        }
        // In a render run the further arguments are files, not switches.
        if (cl.hostOptions.count("render")) {
            cl.extraArguments.push_back(arg);
            continue;
        }
        applyStartSwitch(cl.options, arg, cl.warnings);
    }
    return cl;
}

std::optional<ColourMode> parseColourMode(const std::string& value) {
    if (value == "reduced") return ColourMode::Reduced;
    if (value == "exact") return ColourMode::Exact;
    return std::nullopt;
}

std::string colourModeError(const std::string& value) {
    return "--colours=" + value + ": erlaubt sind --colours=exact und --colours=reduced";
}

}  // namespace zz
