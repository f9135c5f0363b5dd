// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/options.h"

#include <array>

namespace pegulon::cli {

namespace {

// Holds the command line's options as one constant table and gives three read-only ways into it:
// the whole list in table order, the entry for an id the program already knows, and the entry for
// a word the user typed. An entry joins what parsing needs (names, kind of value, the tasks it
// goes with) to the German text and example that explain it, so the two sit side by side when an
// option changes. The lookups walk the table from the front and hand out its own entries, not
// copies. Nothing here changes after compilation, so calls may come in any order.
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
                "Die Füllhöhe des vollen Tanks, wie man sie schreibt (201 bei D = 2,01), ist in jeder Form voll. "
                "Mit „-“ statt H D L liest es von der Standardeingabe eine Messung je Zeile („H D L“, getrennt durch "
                "Leerzeichen oder Tabulatoren) und antwortet auf jede sofort mit einer Zeile; eine falsche Zeile "
                "gibt eine leere Zeile und eine Meldung mit ihrer Nummer, der Exit-Status ist dann am Ende 1. Eine "
                "Zeile über 4096 Bytes ist eine falsche Zeile.",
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
        .help = "Gibt die Peiltabelle aus: Inhalt und Füllung für jede Füllhöhe von 0 bis zum vollen Tank, als "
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
        .tasks = ForContent | ForHeight | ForChart | ForBookTank,
        .tasksText = "mit --liter, --hoehe, --peiltabelle oder --buch-tank",
        .help = "Die Form der beiden Böden, beim stehenden Tank von Boden und Deckel: flach (Vorgabe), kloepper "
                "(Klöpperboden DIN 28011), korbbogen "
                "(Korbbogenboden DIN 28013), halbkugel, ellipse (2:1) oder F:K, Wölbungs- und Krempenradius als "
                "Anteile von D (kloepper ist 1:0,1). L ist dann die Länge über alles, von Scheitel zu Scheitel.",
        .example = "pegulon --boden kloepper --liter 80 1,6 3,75",
        .exampleText = "ein Heizöltank von 7 000 Litern mit Klöpperböden, halb voll: etwa 3 552 Liter",
    },
    OptionSpec{
        .id = OptionId::Form,
        .name = "--form",
        .alias = "",
        .arguments = "liegend|stehend|kugel",
        .value = OptionValue::Required,
        .tasks = ForContent | ForHeight | ForChart | ForBookTank,
        .tasksText = "mit --liter, --hoehe, --peiltabelle oder --buch-tank",
        .help = "Die Form des Tanks: liegend (Vorgabe), ein liegender Zylinder; stehend, ein stehender Zylinder "
                "mit dem Durchmesser D und der Höhe L über alles, vom tiefsten Punkt des Bodens bis zum höchsten "
                "des Deckels, dessen Boden und Deckel --boden angibt, gepeilt vom tiefsten Punkt innen; kugel, eine "
                "Kugel mit dem Durchmesser D, ohne L: --liter H D, --hoehe LITER D, --peiltabelle D.",
        .example = "pegulon --form stehend --boden kloepper --liter 120 1,6 2,5",
        .exampleText = "ein stehender Tank mit Klöpperböden, 2,5 m hoch, bei 120 cm Füllhöhe",
    },
    OptionSpec{
        .id = OptionId::Count,
        .name = "--anzahl",
        .alias = "",
        .arguments = "N",
        .value = OptionValue::Required,
        .tasks = ForContent | ForHeight | ForChart | ForBookTank,
        .tasksText = "mit --liter, --hoehe, --peiltabelle oder --buch-tank",
        .help = "N gleiche Tanks (1 bis 20), unten verbunden, so dass sie auf einer Höhe stehen, wie eine "
                "Tankbatterie: Inhalt und Peiltabelle sind das N-fache eines Tanks, die Füllung in Prozent gilt für "
                "alle zusammen. Auch mit --tabelle, deren Liter dann die eines Tanks sind.",
        .example = "pegulon --anzahl 3 --tabelle batterie.csv --liter 75",
        .exampleText = "drei verbundene Kunststofftanks nach der Tabelle des Herstellers, bei 75 cm",
    },
    OptionSpec{
        .id = OptionId::MakerChart,
        .name = "--tabelle",
        .alias = "",
        .arguments = "DATEI",
        .value = OptionValue::Required,
        .tasks = ForContent | ForHeight | ForChart | ForBookTank,
        .tasksText = "mit --liter, --hoehe, --peiltabelle oder --buch-tank",
        .help = "Rechnet mit der Peiltabelle des Herstellers statt mit der Form: eine CSV-Datei mit Höhe in cm und "
                "Inhalt in Litern je Zeile, getrennt durch „;“ oder „,“, mit Dezimalkomma oder -punkt, auf Wunsch "
                "mit einer Kopfzeile; die Höhen müssen steigen, die Inhalte dürfen nicht fallen. Zwischen zwei "
                "Zeilen wird geradlinig gerechnet. D, L und --form entfallen dann: --liter H, --hoehe LITER, "
                "--peiltabelle, --buch-tank NAME. Das Tankbuch übernimmt die Zeilen, so dass es die Datei danach "
                "nicht mehr braucht; eine geänderte Tabelle gilt für neue Peilungen, die alten behalten ihre Liter. "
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
        .tasks = ForContent | ForHeight | ForBookReading | ForMqtt,
        .tasksText = "mit --liter, --hoehe, --buch-peilung oder --mqtt",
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
        .tasks = ForContent | ForHeight | ForBookReading | ForMqtt,
        .tasksText = "mit --liter, --hoehe, --buch-peilung oder --mqtt",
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
        .tasks = ForContent | ForBookReading | ForMqtt,
        .tasksText = "mit --liter, --buch-peilung oder --mqtt",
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
        .tasks = ForContent | ForHeight | ForBookLog | ForForecast | ForBookCalibration,
        .tasksText = "mit --liter, --hoehe, --buch, --prognose oder --buch-kalibrierung",
        .help = "Gibt jedes Ergebnis als JSON-Objekt auf einer Zeile aus, Zahlen mit allen Stellen, die genau "
                "denselben Wert wiedergeben (ganze Zahlen ohne Komma), etwa "
                "{\"liter\":7334.245166136946,\"prozent\":37.353003905233095,\"hoehe_cm\":80,\"d_m\":2,"
                "\"l_m\":6.25,\"boden\":\"flach\",\"form\":\"liegend\",\"anzahl\":1}; bei der Kugel ohne \"l_m\" "
                "und \"boden\"; mit --von-oben, --versatz oder --begrenzen dazu den Messwert "
                "\"messwert_cm\", mit "
                "--tabelle \"tabelle\" statt D, L, Boden und Form. Ein Fehler steht als {\"fehler\":\"…\"} auf der "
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
        .tasks = ForChart | ForBookLog,
        .tasksText = "mit --peiltabelle oder --buch",
        .help = "Gibt die Peiltabelle oder mit --buch das Tankbuch als CSV aus (Semikolons, UTF-8, eine Kopfzeile), "
                "jede Zahl mit allen Stellen, die sie genau wiedergeben; in DATEI statt auf die Standardausgabe, wenn "
                "angegeben.",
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
        .id = OptionId::BookTank,
        .name = "--buch-tank",
        .alias = "",
        .arguments = "NAME D L",
        .value = OptionValue::None,
        .tasks = ForAll,
        .tasksText = "",
        .help = "Legt im Tankbuch den Tank NAME mit dem Durchmesser D und der Länge L in m an oder ändert ihn, mit "
                "--boden für gewölbte Böden. Der erste angelegte Tank ist der, in den --buch-peilung und "
                "--buch-lieferung ohne --tank eintragen.",
        .example = "pegulon --buch-tank Keller 2 6,25 --reserve 1000",
        .exampleText = "der Heizöltank im Keller, nachbestellt wird bei 1000 Litern",
    },
    OptionSpec{
        .id = OptionId::Reserve,
        .name = "--reserve",
        .alias = "",
        .arguments = "LITER",
        .value = OptionValue::Required,
        .tasks = ForBookTank,
        .tasksText = "mit --buch-tank",
        .help = "Die Reserve des Tanks in Litern, bis zu der die Prognose rechnet (Vorgabe 10 % des vollen Tanks).",
        .example = "",
        .exampleText = "",
    },
    OptionSpec{
        .id = OptionId::TankUse,
        .name = "--nutzung",
        .alias = "",
        .arguments = "heizung|gleichmaessig",
        .value = OptionValue::Required,
        .tasks = ForBookTank,
        .tasksText = "mit --buch-tank",
        .help = "Wie der Tank verbraucht wird, für die Prognose: „heizung“ (Vorgabe) folgt den Gradtagen eines "
                "Jahres, im Januar etwa 17 %, im Juli etwa 1 % des Jahresverbrauchs, dazu gleichmäßig das "
                "Warmwasser; „gleichmaessig“ verbraucht jeden Tag gleich viel, etwa eine Zisterne oder ein "
                "Stromerzeuger.",
        .example = "pegulon --buch-tank Zisterne 2 3 --nutzung gleichmaessig",
        .exampleText = "eine Regenwasserzisterne, deren Prognose eine Gerade ist",
    },
    OptionSpec{
        .id = OptionId::HotWater,
        .name = "--warmwasser",
        .alias = "",
        .arguments = "P",
        .value = OptionValue::Required,
        .tasks = ForBookTank,
        .tasksText = "mit --buch-tank",
        .help = "Der Anteil des Jahresverbrauchs in Prozent, der Wasser erwärmt, von 0 bis 90 (Vorgabe 15). "
                "Reichen die Peilungen vom Sommer bis in den Winter, ermittelt die Prognose ihn selbst und nennt "
                "ihn.",
        .example = "",
        .exampleText = "",
    },
    OptionSpec{
        .id = OptionId::LeadTime,
        .name = "--lieferzeit",
        .alias = "",
        .arguments = "TAGE",
        .value = OptionValue::Required,
        .tasks = ForBookTank,
        .tasksText = "mit --buch-tank",
        .help = "Die Tage von der Bestellung bis zur Lieferung, von 0 bis 365 (Vorgabe 14); so lange vor dem "
                "Erreichen der Reserve rät die Prognose zu bestellen.",
        .example = "pegulon --buch-tank Keller 2 6,25 --lieferzeit 21",
        .exampleText = "der Händler liefert erst drei Wochen nach der Bestellung",
    },
    OptionSpec{
        .id = OptionId::BookReading,
        .name = "--buch-peilung",
        .alias = "",
        .arguments = "H",
        .value = OptionValue::None,
        .tasks = ForAll,
        .tasksText = "",
        .help = "Trägt die Füllhöhe H in cm als Peilung ins Tankbuch ein, jetzt oder zur Zeit von --zeit, und gibt "
                "den Inhalt aus; mit --von-oben und --versatz wie die Messung eines Sensors. Eine Füllhöhe unter 0 "
                "oder über D und eine Zeit mehr als eine Minute in der Zukunft werden abgelehnt. Mit „-“ statt H "
                "liest es eine Messung je Zeile der Standardeingabe („WERT“ für jetzt oder „ZEIT WERT“) und trägt, "
                "wie --mqtt, die erste sofort ein und danach je --buch-alle Minuten den Median der Messungen, zur "
                "Zeit der letzten von ihnen. Eine Zeile mit früherer Zeit als die davor beendet den Zeitraum und "
                "wird wie eine erste eingetragen. Jede Peilung steht bei ihrer eigenen Zeit oder wird mit der "
                "Nummer ihrer Zeile abgelehnt; der Exit-Status ist dann 1, die übrigen Zeilen sind eingetragen.",
        .example = "pegulon --von-oben --versatz 12 --buch-peilung $(sensor)",
        .exampleText = "in einem Cronjob: die Messung eines Ultraschallsensors 12 cm über der Innenseite als Peilung",
    },
    OptionSpec{
        .id = OptionId::Time,
        .name = "--zeit",
        .alias = "",
        .arguments = "ZEIT",
        .value = OptionValue::Required,
        .tasks = ForBookEntry,
        .tasksText = "mit --buch-peilung oder --buch-lieferung",
        .help = "Die Ortszeit der Peilung oder Lieferung statt jetzt: 2026-12-22T07:30, 2026-12-22 oder "
                "22.12.2026 07:30; mit „Z“ oder einem Versatz wie +01:00 am Ende wie angegeben. Eine Ortszeit, "
                "die die Umstellung auf Sommerzeit überspringt, gibt es nicht und wird abgelehnt; eine, die es beim "
                "Ende der Sommerzeit zweimal gibt, gilt als die erste, mit einem Hinweis.",
        .example = "pegulon --buch-peilung 74 --zeit 2026-12-11T08:00",
        .exampleText = "eine Peilung von gestern früh nachtragen",
    },
    OptionSpec{
        .id = OptionId::Note,
        .name = "--notiz",
        .alias = "",
        .arguments = "TEXT",
        .value = OptionValue::Required,
        .tasks = ForBookEntry,
        .tasksText = "mit --buch-peilung oder --buch-lieferung",
        .help = "Eine Notiz zur Peilung oder Lieferung, eine Zeile.",
        .example = "",
        .exampleText = "",
    },
    OptionSpec{
        .id = OptionId::BookDelivery,
        .name = "--buch-lieferung",
        .alias = "",
        .arguments = "LITER",
        .value = OptionValue::None,
        .tasks = ForAll,
        .tasksText = "",
        .help = "Trägt eine Lieferung von LITER Litern ins Tankbuch ein, jetzt oder zur Zeit von --zeit. Passt sie "
                "nach dem Inhalt, den das Verbrauchsmodell zu dieser Zeit schätzt, nicht mehr in den Tank, wird "
                "sie mit dem freien Platz abgelehnt, außer mit --trotzdem.",
        .example = "pegulon --buch-lieferung 3000 --preis 98,50",
        .exampleText = "3000 Liter Heizöl zu 98,50 EUR je 100 Liter",
    },
    OptionSpec{
        .id = OptionId::Price,
        .name = "--preis",
        .alias = "",
        .arguments = "EUR",
        .value = OptionValue::Required,
        .tasks = ForBookDelivery,
        .tasksText = "mit --buch-lieferung",
        .help = "Der Preis der Lieferung in EUR je 100 Liter; daraus rechnen --buch und --prognose die Kosten.",
        .example = "",
        .exampleText = "",
    },
    OptionSpec{
        .id = OptionId::Anyway,
        .name = "--trotzdem",
        .alias = "",
        .arguments = "",
        .value = OptionValue::None,
        .tasks = ForBookDelivery,
        .tasksText = "mit --buch-lieferung",
        .help = "Trägt die Lieferung auch ein, wenn sie nach dem geschätzten Inhalt nicht mehr in den Tank passt.",
        .example = "",
        .exampleText = "",
    },
    OptionSpec{
        .id = OptionId::BookLog,
        .name = "--buch",
        .alias = "",
        .arguments = "",
        .value = OptionValue::None,
        .tasks = ForAll,
        .tasksText = "",
        .help = "Gibt das Tankbuch eines Tanks aus: jede Peilung mit Inhalt, Füllung und Verbrauch seit der "
                "vorigen, die Lieferungen, und je Heizperiode (1. Juli bis 30. Juni) Verbrauch, Kosten, kWh und "
                "den witterungsbereinigten Verbrauch; als Text, mit --csv als CSV, mit --json als JSON. Steigt "
                "der Inhalt ohne Lieferung, steht dort „Lieferung fehlt?“.",
        .example = "pegulon --buch --csv tankbuch.csv",
        .exampleText = "das Tankbuch für eine Tabellenkalkulation",
    },
    OptionSpec{
        .id = OptionId::Forecast,
        .name = "--prognose",
        .alias = "",
        .arguments = "",
        .value = OptionValue::None,
        .tasks = ForAll,
        .tasksText = "",
        .help = "Gibt aus, bis wann der Vorrat bis zur Reserve reicht und bis wann wie viel zu bestellen ist (bis "
                "95 % des vollen Tanks, auf 100 l abgerundet), nach dem Verbrauchsmodell des Tanks (--nutzung), "
                "das an die Peilungen der letzten 365 Tage angepasst ist, Lieferungen eingerechnet; dazu den "
                "Verbrauch am Tag in den letzten 30 Tagen und seit der letzten Lieferung und die Heizperioden; "
                "mit --json als JSON.",
        .example = "0 7 * * 1 pegulon --prognose | mail -s Heizöl ich@example.org",
        .exampleText = "jeden Montag früh die Prognose per Mail",
    },
    OptionSpec{
        .id = OptionId::BookCalibration,
        .name = "--buch-kalibrierung",
        .alias = "",
        .arguments = "",
        .value = OptionValue::None,
        .tasks = ForAll,
        .tasksText = "",
        .help = "Prüft den Tank an seinen Lieferungen: jede Lieferung mit einer Peilung bis 48 Stunden davor und "
                "einer bis 48 Stunden danach, ohne andere Lieferung dazwischen, misst die Liter zwischen zwei "
                "Füllhöhen (der Inhalt danach, weniger der davor, und der Verbrauch des Modells dazwischen). "
                "Gibt jede mit ihrer Zeit, den gelieferten und den gemessenen Litern und der Differenz in Litern "
                "und Prozent aus, dann die Abweichung über alle (quadratisches Mittel) und was sie bedeutet. Ab "
                "3 Lieferungen passt es die Maße an (liegend D und L, stehend D, die Kugel D) oder korrigiert die "
                "Peiltabelle, mit der Unsicherheit, und bietet das an, wenn es die Abweichung in der Kreuzprobe "
                "(jede Lieferung an einer Anpassung ohne sie gemessen) unter die Hälfte senkt; mit --json als "
                "JSON.",
        .example = "pegulon --buch-kalibrierung --tank Keller",
        .exampleText = "wie gut die Maße des Tanks Keller zu seinen Lieferungen passen",
    },
    OptionSpec{
        .id = OptionId::ApplyCalibration,
        .name = "--uebernehmen",
        .alias = "",
        .arguments = "",
        .value = OptionValue::None,
        .tasks = ForBookCalibration,
        .tasksText = "mit --buch-kalibrierung",
        .help = "Speichert die angebotene Anpassung als die Beschreibung des Tanks und rechnet jede Peilung damit "
                "neu, die von oben aus ihrem gespeicherten Abstand; die bisherige Beschreibung bleibt im Tankbuch. "
                "Exit-Status 0 nur, wenn sie gespeichert ist; ohne Angebot 1, und nichts ändert sich.",
        .example = "",
        .exampleText = "",
    },
    OptionSpec{
        .id = OptionId::TakeBackCalibration,
        .name = "--zuruecknehmen",
        .alias = "",
        .arguments = "",
        .value = OptionValue::None,
        .tasks = ForBookCalibration,
        .tasksText = "mit --buch-kalibrierung",
        .help = "Nimmt die letzte übernommene Anpassung zurück: der Tank hat wieder die Beschreibung davor, und "
                "jede Peilung wird wieder mit ihr gerechnet.",
        .example = "",
        .exampleText = "",
    },
    OptionSpec{
        .id = OptionId::Remind,
        .name = "--erinnern",
        .alias = "",
        .arguments = "",
        .value = OptionValue::None,
        .tasks = ForAll,
        .tasksText = "",
        .help = "Erinnert auf dem Desktop ans Bestellen: für jeden Tank des Tankbuchs, dessen Bestelltag nach der "
                "Prognose in höchstens 7 Tagen kommt oder vorbei ist, eine Benachrichtigung über den "
                "Benachrichtigungsdienst der Sitzung (D-Bus), einmal je Bestelltag. Als gesendet gilt sie erst, "
                "wenn der Dienst sie angenommen hat; sonst endet es mit Status 1 und erinnert beim nächsten Mal.",
        .example = "systemctl --user enable --now pegulon-erinnern.timer",
        .exampleText = "täglich erinnern lassen, mit dem Timer, den das Paket mitbringt",
    },
    OptionSpec{
        .id = OptionId::EnergyContent,
        .name = "--heizwert",
        .alias = "",
        .arguments = "KWH",
        .value = OptionValue::Required,
        .tasks = ForBookLog | ForForecast,
        .tasksText = "mit --buch oder --prognose",
        .help = "Die Energie eines Liters in kWh, für diese Ausgabe statt der des Tanks: der Verbrauch nennt dann "
                "auch die kWh; die Heizperioden rechnen ohne sie mit 10 kWh je Liter (Heizöl EL).",
        .example = "",
        .exampleText = "",
    },
    OptionSpec{
        .id = OptionId::DegreeDays,
        .name = "--gradtage",
        .alias = "",
        .arguments = "DATEI",
        .value = OptionValue::None,
        .tasks = ForAll,
        .tasksText = "",
        .help = "Liest die Gradtage des Orts aus einer CSV-Datei („-“ für die Standardeingabe), eine Zeile je Monat "
                "(JJJJ-MM;Gradtage) oder je Tag (JJJJ-MM-TT;Gradtage), wie Wetterdienste sie veröffentlichen, oder "
                "die Tagesdatei des DWD (produkt_klima_tag_*.txt; Gt20/15 aus TMK, Tage mit -999 werden gezählt und "
                "übergangen), und speichert sie zum Tank. Die Prognose rechnet vergangene Tage dann mit ihnen, "
                "künftige mit dem Normaljahr: dem Mittel der importierten Jahre, wo mindestens drei ganze Jahre "
                "vorliegen, sonst einem deutschen Normaljahr von 3 900 Kd. Eine falsche Zeile wird mit ihrer Nummer "
                "gemeldet, und nichts wird eingetragen.",
        .example = "pegulon --gradtage gradtage-2026.csv",
        .exampleText = "die Gradtage eines Jahres einlesen",
    },
    OptionSpec{
        .id = OptionId::TankName,
        .name = "--tank",
        .alias = "",
        .arguments = "NAME",
        .value = OptionValue::Required,
        .tasks = ForBookEntry | ForBookLog | ForForecast | ForDegreeDays | ForMqtt | ForBookCalibration,
        .tasksText = "mit --buch-peilung, --buch-lieferung, --buch, --prognose, --buch-kalibrierung, --gradtage oder "
                     "--mqtt",
        .help = "Der Tank im Tankbuch, Vorgabe ist der zuerst angelegte.",
        .example = "pegulon --tank Zisterne --buch-peilung 140",
        .exampleText = "eine Peilung der Regenwasserzisterne",
    },
    OptionSpec{
        .id = OptionId::BookFile,
        .name = "--buch-datei",
        .alias = "",
        .arguments = "DATEI",
        .value = OptionValue::Required,
        .tasks = ForBook,
        .tasksText = "mit --buch-tank, --buch-peilung, --buch-lieferung, --buch, --prognose, --buch-kalibrierung, "
                     "--gradtage oder --mqtt",
        .help = "Das Tankbuch in DATEI statt in $XDG_DATA_HOME/pegulon/tankbuch.sqlite "
                "(~/.local/share/pegulon/tankbuch.sqlite).",
        .example = "pegulon --buch-datei /srv/tank/tankbuch.sqlite --buch",
        .exampleText = "ein Tankbuch an einem anderen Ort",
    },
    OptionSpec{
        .id = OptionId::Mqtt,
        .name = "--mqtt",
        .alias = "",
        .arguments = "HOST[:PORT]",
        .value = OptionValue::None,
        .tasks = ForAll,
        .tasksText = "",
        .help = "Verbindet einen Füllstandssensor über den MQTT-Broker HOST (Port 1883, mit TLS 8883) mit dem "
                "Tankbuch und läuft, bis SIGTERM, SIGHUP oder SIGINT kommt: jede Nachricht auf --thema gibt den "
                "Zustand des Tanks als JSON auf pegulon/<tank>/zustand (liter, prozent, hoehe_cm, messwert_cm, zeit "
                "und die Prognose), „online“ oder „offline“ auf pegulon/<tank>/status und die Sensoren für Home "
                "Assistant, alles gespeichert (retained). Ins Tankbuch kommt die erste frische Messung sofort, "
                "danach je --buch-alle Minuten der Median; ein vom Broker behaltener Wert gibt nur den Zustand. Geht "
                "der Broker weg, verbindet es sich wieder, nach 1 bis 30 Sekunden.",
        .example = "pegulon --mqtt 127.0.0.1 --thema sensor/abstand --von-oben --versatz 12",
        .exampleText = "ein Ultraschallsensor 12 cm über der Innenseite meldet den Abstand in cm",
    },
    OptionSpec{
        .id = OptionId::Topic,
        .name = "--thema",
        .alias = "",
        .arguments = "TOPIC",
        .value = OptionValue::Required,
        .tasks = ForMqtt,
        .tasksText = "mit --mqtt",
        .help = "Das Topic des Sensors; seine Nachricht ist eine Zahl (mit Dezimalpunkt oder -komma) oder JSON mit "
                "--wert.",
        .example = "",
        .exampleText = "",
    },
    OptionSpec{
        .id = OptionId::Field,
        .name = "--wert",
        .alias = "",
        .arguments = "FELD",
        .value = OptionValue::Required,
        .tasks = ForMqtt,
        .tasksText = "mit --mqtt",
        .help = "Das Feld der Zahl in einer JSON-Nachricht, mit Punkten für verschachtelte Objekte.",
        .example = "pegulon --mqtt broker --thema tele/tank/SENSOR --wert SR04.Distance",
        .exampleText = "der Abstand aus dem JSON eines Sensors mit Tasmota",
    },
    OptionSpec{
        .id = OptionId::OutsideTopic,
        .name = "--aussentemperatur",
        .alias = "",
        .arguments = "TOPIC",
        .value = OptionValue::Required,
        .tasks = ForMqtt,
        .tasksText = "mit --mqtt",
        .help = "Das Topic eines Außentemperaturfühlers in °C, eine Zahl oder JSON mit --aussen-wert. Aus den "
                "Stundenmitteln eines Tages wird sein Mittel, und ist der Tag vorbei und hatten mindestens 18 seiner "
                "Stunden einen Wert, kommen seine Gradtage (20 °C weniger das Mittel, unter 15 °C) ins Tankbuch, "
                "wie --gradtage sie einliest. Der Zustand nennt die letzte Temperatur.",
        .example = "pegulon --mqtt broker --thema sensor/abstand --aussentemperatur statestream/sensor/aussen/state",
        .exampleText = "die Außentemperatur, wie Home Assistants mqtt_statestream sie veröffentlicht",
    },
    OptionSpec{
        .id = OptionId::OutsideField,
        .name = "--aussen-wert",
        .alias = "",
        .arguments = "FELD",
        .value = OptionValue::Required,
        .tasks = ForMqtt,
        .tasksText = "mit --mqtt",
        .help = "Das Feld der Temperatur in einer JSON-Nachricht von --aussentemperatur, mit Punkten für "
                "verschachtelte Objekte.",
        .example = "pegulon --mqtt broker --thema sensor/abstand --aussentemperatur tele/aussen/SENSOR --aussen-wert "
                   "DS18B20.Temperature",
        .exampleText = "die Temperatur aus dem JSON eines Fühlers mit Tasmota",
    },
    OptionSpec{
        .id = OptionId::Unit,
        .name = "--einheit",
        .alias = "",
        .arguments = "mm|cm|m",
        .value = OptionValue::Required,
        .tasks = ForMqtt,
        .tasksText = "mit --mqtt",
        .help = "Die Einheit der Zahl des Sensors (Vorgabe cm).",
        .example = "",
        .exampleText = "",
    },
    OptionSpec{
        .id = OptionId::BookEvery,
        .name = "--buch-alle",
        .alias = "",
        .arguments = "MINUTEN",
        .value = OptionValue::Required,
        .tasks = ForMqtt | ForBookReading,
        .tasksText = "mit --mqtt oder --buch-peilung -",
        .help = "Trägt nach der ersten Messung je MINUTEN Minuten eine Peilung ins Tankbuch ein, den Median der "
                "Messungen dieser Zeit zur Zeit der letzten Messung, denn Ultraschallsensoren streuen (Vorgabe 60); 0 "
                "trägt mit --mqtt nichts ein.",
        .example = "",
        .exampleText = "",
    },
    OptionSpec{
        .id = OptionId::MqttAccess,
        .name = "--mqtt-zugang",
        .alias = "",
        .arguments = "DATEI",
        .value = OptionValue::Required,
        .tasks = ForMqtt,
        .tasksText = "mit --mqtt",
        .help = "Die Datei mit dem Zugang zum Broker, je Zeile „benutzer = …“, „passwort = …“ und auf Wunsch "
                "„ca = DATEI“ für TLS; sie darf nur für ihren Besitzer lesbar sein (chmod 600). So steht kein "
                "Passwort auf der Befehlszeile.",
        .example = "pegulon --mqtt broker:8883 --mqtt-zugang ~/.config/pegulon/mqtt --thema sensor/abstand",
        .exampleText = "ein Broker mit Passwort und TLS",
    },
    OptionSpec{
        .id = OptionId::MqttVersion,
        .name = "--mqtt-version",
        .alias = "",
        .arguments = "3.1.1|5",
        .value = OptionValue::Required,
        .tasks = ForMqtt,
        .tasksText = "mit --mqtt",
        .help = "Die Version von MQTT (Vorgabe 3.1.1). Mit 5 schickt der Broker keine Nachrichten über 16 KiB.",
        .example = "",
        .exampleText = "",
    },
    OptionSpec{
        .id = OptionId::DiscoveryPrefix,
        .name = "--ha-praefix",
        .alias = "",
        .arguments = "PRÄFIX",
        .value = OptionValue::Required,
        .tasks = ForMqtt,
        .tasksText = "mit --mqtt",
        .help = "Das Präfix der Discovery von Home Assistant (Vorgabe homeassistant).",
        .example = "",
        .exampleText = "",
    },
    OptionSpec{
        .id = OptionId::StatePrefix,
        .name = "--mqtt-praefix",
        .alias = "",
        .arguments = "PRÄFIX",
        .value = OptionValue::Required,
        .tasks = ForMqtt,
        .tasksText = "mit --mqtt",
        .help = "Die erste Ebene der Topics des Tanks (Vorgabe pegulon), etwa haus2 für ein zweites Haus am selben "
                "Broker.",
        .example = "",
        .exampleText = "",
    },
    OptionSpec{
        .id = OptionId::RemoveDiscovery,
        .name = "--ha-entfernen",
        .alias = "",
        .arguments = "",
        .value = OptionValue::None,
        .tasks = ForMqtt,
        .tasksText = "mit --mqtt",
        .help = "Entfernt die Sensoren des Tanks aus Home Assistant und seinen Zustand vom Broker und endet.",
        .example = "pegulon --mqtt 127.0.0.1 --tank Keller --ha-entfernen",
        .exampleText = "der Tank Keller verschwindet aus Home Assistant",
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

// The span does not own the entries; it points into the table, which lives as long as the program,
// so a caller may keep it or pointers taken from it. Its order is the order in which the entries
// are written above, beginning with --liter and ending with --version, so moving an entry changes
// what a caller sees when it lists them. The length travels in the span, which keeps callers
// independent of the number of options.
std::span<const OptionSpec> Options() { return options; }

// Looks up an option that the code itself names, and therefore returns a reference with no way to
// report a miss, unlike FindOption. Option(OptionId::Chart), for instance, passes over --liter and
// --hoehe and returns the third entry, --peiltabelle. The reference is to the table's own entry
// and stays valid until the program ends. A new OptionId needs its entry in the table before it is
// asked for here; the compiler does not check that.
const OptionSpec& Option(OptionId id)
{
  // The loop variable has to be a reference: the function returns it, and a copy made for each
  // turn would be gone by the time the caller reads it. A linear search is enough for a table of
  // this size and needs no index that would have to be kept in step with it.
  for (const OptionSpec& option : options) {
    // Entries are matched by their id and not by their position, so the table may be ordered for
    // the reader without regard to the order of the OptionId values. Were an id entered twice, the
    // earlier entry would be returned and the later one never reached from here.
    if (option.id == id)
      return option;
  }
  // The function has to return some reference on every path, and the table is never empty, so
  // front() is always valid. An id without an entry would get the data of --liter, its name and
  // tasks included, and not an error, which is why the table has to stay complete.
  return options.front(); // every id is in the table
}

// Looks up a word from outside the program, so a miss is an ordinary result and comes back as a
// null pointer, which the caller has to test before using it. The whole word must match, with
// upper and lower case distinct: "--liter" finds its entry, while "--lit", "--Liter" and
// "--liter=80" find none. A lone "-", which the help texts use for standard input, is no option
// here either. The text is only read during the call; the pointer returned leads into the table
// and outlives it.
const OptionSpec* FindOption(std::string_view nameOrAlias)
{
  // By reference again, since the address of the entry is what gets returned; the address of a
  // copy would dangle as soon as the loop moved on. As the first match ends the search, names and
  // aliases have to be unique across the whole table, or the later entry could not be reached by
  // the shared word.
  for (const OptionSpec& option : options) {
    // An option without a short name has "" as its alias, and the check for empty keeps that from
    // counting as a name. Without it an empty argument, as a script passes for "$UNSET" in quotes,
    // would equal the alias of the very first entry and be taken for --liter. With it, "" matches
    // nothing. For "-h" the name comparison fails on each entry, the empty aliases are skipped,
    // and the search ends at --help, the only entry that has an alias.
    if (option.name == nameOrAlias || (!option.alias.empty() && option.alias == nameOrAlias))
      return &option;
  }
  // Unlike Option, this does not fall back to the first entry: a mistyped word would then be
  // carried out as --liter. Null leaves it to the caller to decide what a word that is no option
  // means, for example a number such as "80" or a file name.
  return nullptr;
}

} // namespace pegulon::cli
