// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options.h"

#include <array>

namespace pegulon::cli {

namespace {

constexpr std::array options = {
    OptionSpec{
        .id = OptionId::Content,
        .name = "--liter",
        .alias = "",
        .arguments = "H D L | -",
        .value = OptionValue::None,
        .tasks = ForAll,
        .tasksText = "",
        .help = "Gibt den Inhalt in Litern bei der Füllhöhe H in cm eines Tanks mit dem Durchmesser D und der "
                "Länge L in m aus, dahinter nach einem Tabulator die Füllung in Prozent (100 für den vollen Tank). "
                "Mit „-“ statt H D L liest es von der Standardeingabe eine Messung je Zeile („H D L“, getrennt durch "
                "Leerzeichen oder Tabulatoren) und antwortet auf jede sofort mit einer Zeile; eine falsche Zeile "
                "gibt eine leere Zeile und eine Meldung mit ihrer Nummer, der Exit-Status ist dann am Ende 1.",
        .example = "pegulon --liter 80 2 6,25",
        .exampleText = "Inhalt bei 80 cm Füllhöhe: 7334,24516613695 Liter, 37,35 % voll",
    },
    OptionSpec{
        .id = OptionId::Height,
        .name = "--hoehe",
        .alias = "",
        .arguments = "LITER D L | -",
        .value = OptionValue::None,
        .tasks = ForAll,
        .tasksText = "",
        .help = "Gibt die Füllhöhe in cm aus, bei der der Tank LITER Liter enthält; mit „-“ eine Antwort je Zeile "
                "der Standardeingabe („LITER D L“).",
        .example = "pegulon --hoehe 5000 2 6,25",
        .exampleText = "die Füllhöhe für 5000 Liter, etwa für die Marke der Nachfüllung: 60,3993192726591",
    },
    OptionSpec{
        .id = OptionId::Chart,
        .name = "--peiltabelle",
        .alias = "",
        .arguments = "D L",
        .value = OptionValue::None,
        .tasks = ForAll,
        .tasksText = "",
        .help = "Gibt die Peiltabelle aus: Inhalt und Füllung für jede Füllhöhe von 0 bis zum Durchmesser, als "
                "ausgerichteten Text; die letzte Zeile ist immer der volle Tank.",
        .example = "pegulon --peiltabelle 2 6,25 --pdf peiltabelle.pdf",
        .exampleText = "die Peiltabelle auf A4-Seiten zum Aufhängen neben dem Tank",
    },
    OptionSpec{
        .id = OptionId::Ends,
        .name = "--boden",
        .alias = "",
        .arguments = "NAME|F:K",
        .value = OptionValue::Required,
        .tasks = ForAll,
        .tasksText = "",
        .help = "Die Form der beiden Böden: flach (Vorgabe), kloepper (Klöpperboden DIN 28011), korbbogen "
                "(Korbbogenboden DIN 28013), halbkugel, ellipse (2:1) oder F:K, Wölbungs- und Krempenradius als "
                "Anteile von D (kloepper ist 1:0,1). L ist dann die Länge über alles, von Scheitel zu Scheitel.",
        .example = "pegulon --boden kloepper --liter 80 1,6 3,75",
        .exampleText = "ein Heizöltank von 7 000 Litern mit Klöpperböden, halb voll: etwa 3 552 Liter",
    },
    OptionSpec{
        .id = OptionId::MakerChart,
        .name = "--tabelle",
        .alias = "",
        .arguments = "DATEI",
        .value = OptionValue::Required,
        .tasks = ForAll,
        .tasksText = "",
        .help = "Rechnet mit der Peiltabelle des Herstellers statt mit der Form: eine CSV-Datei mit Höhe in cm und "
                "Inhalt in Litern je Zeile, getrennt durch „;“ oder „,“, mit Dezimalkomma oder -punkt, auf Wunsch "
                "mit einer Kopfzeile; die Höhen müssen steigen, die Inhalte dürfen nicht fallen. Zwischen zwei "
                "Zeilen wird geradlinig gerechnet. D und L entfallen dann: --liter H, --hoehe LITER, --peiltabelle. "
                "Was --peiltabelle --csv schreibt, lässt sich so wieder lesen.",
        .example = "pegulon --tabelle hersteller.csv --liter 80",
        .exampleText = "der Inhalt bei 80 cm nach der Tabelle des Herstellers",
    },
    OptionSpec{
        .id = OptionId::FromTop,
        .name = "--von-oben",
        .alias = "",
        .arguments = "",
        .value = OptionValue::None,
        .tasks = ForContent | ForHeight,
        .tasksText = "mit --liter oder --hoehe",
        .help = "H ist der Abstand von der oberen Innenseite des Tanks bis zur Oberfläche, wie ihn ein Ultraschall- "
                "oder Radarsensor misst; der Inhalt ist der bei der Füllhöhe D − H. Mit --hoehe wird ebenso der "
                "Abstand von oben ausgegeben.",
        .example = "pegulon --von-oben --versatz 12 --liter 57 2 6,25",
        .exampleText = "ein Sensor 12 cm über der Innenseite misst 57 cm bis zur Oberfläche",
    },
    OptionSpec{
        .id = OptionId::Offset,
        .name = "--versatz",
        .alias = "",
        .arguments = "CM",
        .value = OptionValue::Required,
        .tasks = ForContent | ForHeight,
        .tasksText = "mit --liter oder --hoehe",
        .help = "Der Versatz des Messgeräts in cm, vor allem anderen verrechnet: mit --von-oben der Abstand des "
                "Sensors über der oberen Innenseite (er wird vom Messwert abgezogen), sonst der Abstand des "
                "Nullpunkts eines Peilstabs über dem Boden (er wird zum Messwert addiert). Darf negativ sein.",
        .example = "pegulon --versatz 3 --liter 77 2 6,25",
        .exampleText = "ein Peilstab, dessen Null 3 cm über dem Boden liegt, zeigt 77 cm",
    },
    OptionSpec{
        .id = OptionId::Clamp,
        .name = "--begrenzen",
        .alias = "",
        .arguments = "",
        .value = OptionValue::None,
        .tasks = ForContent,
        .tasksText = "mit --liter",
        .help = "Nimmt eine Füllhöhe bis zu 5 % von D über dem vollen Tank als voll und eine bis zu 5 % von D unter "
                "0 als leer, wie sie ein Sensor bei Wellen oder Schaum liefert; was darüber hinausgeht, bleibt ein "
                "Fehler.",
        .example = "sensor | pegulon --punkt --von-oben --begrenzen --liter -",
        .exampleText = "die Messungen eines Sensors, der beim Befüllen auch „-1.5“ meldet",
    },
    OptionSpec{
        .id = OptionId::Json,
        .name = "--json",
        .alias = "",
        .arguments = "",
        .value = OptionValue::None,
        .tasks = ForContent | ForHeight,
        .tasksText = "mit --liter oder --hoehe",
        .help = "Gibt jedes Ergebnis als JSON-Objekt auf einer Zeile aus, Zahlen mit allen Stellen, die genau "
                "denselben Wert wiedergeben (ganze Zahlen ohne Komma), etwa "
                "{\"liter\":7334.245166136946,\"prozent\":37.353003905233095,\"hoehe_cm\":80,\"d_m\":2,"
                "\"l_m\":6.25,\"boden\":\"flach\"}; mit --von-oben, --versatz oder --begrenzen dazu den Messwert "
                "\"messwert_cm\", mit "
                "--tabelle \"tabelle\" statt D, L und Boden. Ein Fehler steht als {\"fehler\":\"…\"} auf der "
                "Standardausgabe und als Meldung auf der Standardfehlerausgabe.",
        .example = "pegulon --json --liter 80 2 6,25 | mosquitto_pub -t tank/inhalt -l",
        .exampleText = "der Inhalt für die Hausautomation",
    },
    OptionSpec{
        .id = OptionId::Step,
        .name = "--schritt",
        .alias = "",
        .arguments = "S",
        .value = OptionValue::Required,
        .tasks = ForChart,
        .tasksText = "mit --peiltabelle",
        .help = "Abstand der Füllhöhen der Peiltabelle in cm (Vorgabe 1).",
        .example = "pegulon --peiltabelle 2 6,25 --schritt 0,5",
        .exampleText = "die Peiltabelle in Schritten von 5 mm",
    },
    OptionSpec{
        .id = OptionId::Csv,
        .name = "--csv",
        .alias = "",
        .arguments = "[DATEI]",
        .value = OptionValue::FileOrNothing,
        .tasks = ForChart,
        .tasksText = "mit --peiltabelle",
        .help = "Gibt die Peiltabelle als CSV aus (Semikolons, UTF-8, eine Kopfzeile), jede Zahl mit allen Stellen, "
                "die sie genau wiedergeben; in DATEI statt auf die Standardausgabe, wenn angegeben.",
        .example = "pegulon --peiltabelle 2 6,25 --csv tank.csv",
        .exampleText = "die Peiltabelle für eine Tabellenkalkulation",
    },
    OptionSpec{
        .id = OptionId::Text,
        .name = "--text",
        .alias = "",
        .arguments = "DATEI",
        .value = OptionValue::Required,
        .tasks = ForChart,
        .tasksText = "mit --peiltabelle",
        .help = "Schreibt die Peiltabelle als Text in DATEI statt auf die Standardausgabe.",
        .example = "pegulon --peiltabelle 2 6,25 --text /srv/tank/peiltabelle.txt",
        .exampleText = "die Peiltabelle als Textdatei, etwa für einen Webserver",
    },
    OptionSpec{
        .id = OptionId::Pdf,
        .name = "--pdf",
        .alias = "",
        .arguments = "DATEI",
        .value = OptionValue::Required,
        .tasks = ForChart,
        .tasksText = "mit --peiltabelle",
        .help = "Schreibt die Peiltabelle als PDF im Format A4 in DATEI; „-“ ist die Standardausgabe, ein Gerät oder "
                "eine Pipe wird beschrieben, nicht ersetzt.",
        .example = "pegulon --peiltabelle 2 6,25 --pdf - | lp",
        .exampleText = "die Peiltabelle gleich auf den Drucker",
    },
    OptionSpec{
        .id = OptionId::Decimals,
        .name = "--stellen",
        .alias = "",
        .arguments = "N",
        .value = OptionValue::Required,
        .tasks = ForChart,
        .tasksText = "mit --peiltabelle als Text oder PDF",
        .help = "Nachkommastellen von Inhalt und Füllung in der Peiltabelle als Text und PDF (Vorgabe 1, "
                "höchstens 10); die CSV behält alle Stellen.",
        .example = "pegulon --peiltabelle 2 6,25 --stellen 0",
        .exampleText = "die Peiltabelle in ganzen Litern und Prozent",
    },
    OptionSpec{
        .id = OptionId::Point,
        .name = "--punkt",
        .alias = "",
        .arguments = "",
        .value = OptionValue::None,
        .tasks = ForAll,
        .tasksText = "",
        .help = "Liest und schreibt Zahlen mit Dezimalpunkt (80.5) statt mit Dezimalkomma, wie Sensoren und Skripte "
                "sie liefern.",
        .example = "pegulon --punkt --liter 80.5 2 6.25",
        .exampleText = "der Wert eines Füllstandssensors mit Dezimalpunkt",
    },
    OptionSpec{
        .id = OptionId::Help,
        .name = "--help",
        .alias = "-h",
        .arguments = "",
        .value = OptionValue::None,
        .tasks = ForAll,
        .tasksText = "",
        .help = "Zeigt diese Hilfe an.",
        .example = "",
        .exampleText = "",
    },
    OptionSpec{
        .id = OptionId::Version,
        .name = "--version",
        .alias = "",
        .arguments = "",
        .value = OptionValue::None,
        .tasks = ForAll,
        .tasksText = "",
        .help = "Zeigt die Version und die Lizenz an.",
        .example = "",
        .exampleText = "",
    },
};

} // namespace

std::span<const OptionSpec> Options() { return options; }

const OptionSpec& Option(OptionId id)
{
  for (const OptionSpec& option : options) {
    if (option.id == id)
      return option;
  }
  return options.front(); // every id is in the table
}

const OptionSpec* FindOption(std::string_view nameOrAlias)
{
  for (const OptionSpec& option : options) {
    if (option.name == nameOrAlias || (!option.alias.empty() && option.alias == nameOrAlias))
      return &option;
  }
  return nullptr;
}

} // namespace pegulon::cli
