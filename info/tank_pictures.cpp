// SPDX-License-Identifier: GPL-3.0-or-later
#include "info/tank_pictures.h"

namespace pegulon {

namespace {

// Turns a PictureChoice into picture file names, captions and German screen reader texts for the
// formula window, the model window and the sketch. PictureOf first reduces the tank's ends to one
// of five drawn kinds; the form then picks a branch, and the kind fills in file name and wording.
// In the switches over the form, Lying breaks out and is handled below the switch. No picture is
// read here: InfoWindow::ShowPicture later hands a Look's picture name to a TwipsPicture. A new
// kind of ends needs a case in PictureOf, WithEnds and EndsFileName, its sentences, and pictures
// of the matching names.
enum class EndsPicture { Flat, Kloepper, Korbbogen, Hemispherical, Ellipsoidal };

// Three kinds map straight to their picture. Torispherical ends have free crown and knuckle
// measures, so they leave the switch and are sorted by depth: a fraction of 0.21 gives the Klöpper
// picture, 0.224 itself already Korbbogen.
EndsPicture PictureOf(const TankEnds& ends)
{
  switch (ends.kind) {
  case EndKind::Flat:
    return EndsPicture::Flat;
  case EndKind::Hemispherical:
    return EndsPicture::Hemispherical;
  case EndKind::Ellipsoidal:
    return EndsPicture::Ellipsoidal;
  case EndKind::Torispherical:
    break;
  }
  // Between Klöpper's depth (0,194 D) and Korbbogen's (0,255 D).
  return EndDepthFraction(ends) < 0.224 ? EndsPicture::Kloepper : EndsPicture::Korbbogen;
}

// "mit Klöpperböden" and the like, as the descriptions say it.
QString WithEnds(EndsPicture ends)
{
  // The phrase is in the dative and has no blank before it or full stop after it, so callers end
  // their own text with a blank and add what follows.
  switch (ends) {
  case EndsPicture::Flat:
    return QStringLiteral("mit flachen Böden");
  case EndsPicture::Kloepper:
    return QStringLiteral("mit Klöpperböden");
  case EndsPicture::Korbbogen:
    return QStringLiteral("mit Korbbogenböden");
  case EndsPicture::Hemispherical:
    return QStringLiteral("mit Halbkugelböden");
  case EndsPicture::Ellipsoidal:
    return QStringLiteral("mit elliptischen Böden");
  }
  // Reached only by a value outside the enumerators; the sentence then simply lacks its ends.
  return {};
}

// The part of a file name that stands for the ends, put into the patterns of the upright and lying
// models and of the upright sketch. It must stay plain ASCII, because the callers wrap it in
// QLatin1String, and must change together with the picture files.
const char* EndsFileName(EndsPicture ends)
{
  switch (ends) {
  case EndsPicture::Flat:
    return "flach";
  case EndsPicture::Kloepper:
    return "kloepper";
  case EndsPicture::Korbbogen:
    return "korbbogen";
  case EndsPicture::Hemispherical:
    return "halbkugel";
  case EndsPicture::Ellipsoidal:
    return "ellipse";
  }
  // Unlike WithEnds, the fallback is a real name, so that the pattern still yields the name of a
  // flat-ended picture.
  return "flach";
}

// The window as large as its picture.
InfoWindow::Look FormulaWindowLook(const QString& picture, const QString& description)
{
  // clientWidth and clientHeight are left out and keep their 0, by which ShowPicture takes the
  // picture's own size. Designated initialisers must follow the order of the members in Look.
  return {.name = QStringLiteral("Form2"),
          .caption = QStringLiteral("Formel"),
          .icon = QStringLiteral("brain_icon.gif"),
          .pictureName = QStringLiteral("Image1"),
          .picture = picture,
          .pictureAccessibleName = QStringLiteral("Formel für den Inhalt"),
          .pictureDescription = description};
}

// The counterpart for the model window, sized by its picture too. The accessible name is a
// parameter here because it differs from tank to tank, while all formulas share one.
InfoWindow::Look ModelWindowLook(const QString& picture, const QString& name, const QString& description)
{
  return {.name = QStringLiteral("Form3"),
          .caption = QStringLiteral("Bild Modell Tank"),
          .icon = QStringLiteral("gauge_icon.gif"),
          .pictureName = QStringLiteral("Image2"),
          .picture = picture,
          .pictureAccessibleName = name,
          .pictureDescription = description};
}

// The words a screen reader says for the segment of the circle.
const QString SegmentInWords = QStringLiteral(
    "A von h ist r Quadrat mal dem Arkuskosinus von r minus h durch r, minus r minus h mal der Wurzel aus 2 r h "
    "minus h Quadrat.");

// The sentence on both ends together, appended to the text for the cylinder of a lying tank. Flat
// ends never get here, since FormulaLook answers them earlier. The formulas can be checked with a
// full tank: at h = 2 r the hemispherical one gives Pi mal 4 r² mal r / 3, a whole sphere.
QString LyingEndsInWords(EndsPicture ends)
{
  switch (ends) {
  case EndsPicture::Hemispherical:
    return QStringLiteral("Die beiden Böden zusammen sind Pi mal h Quadrat mal 3 r minus h, durch 3; t ist r.");
  case EndsPicture::Ellipsoidal:
    return QStringLiteral("Die beiden Böden zusammen sind Pi mal t mal h Quadrat mal 3 r minus h, durch 3 r; t ist "
                          "ein Viertel von D.");
  // Klöpper and Korbbogen share one text, which therefore names the F and K of both.
  default:
    return QStringLiteral(
        "Ein Boden ist das Integral über seine Tiefe der Kreisabschnitte seiner Querschnitte unter der Füllhöhe; der "
        "Radius des Querschnitts folgt in der Krempe dem Krempenradius K mal D, in der Wölbung dem Wölbradius F mal "
        "D. Klöpper: F 1, K 0,1. Korbbogen: F 0,8, K 0,154.");
  }
}

// The same for the lower end of an upright tank, filled to a height y within it. At y = t the
// ellipsoidal formula gives Pi mal r² mal 2 t / 3, half an ellipsoid; the hemispherical one at y =
// r gives half a sphere.
QString UprightEndsInWords(EndsPicture ends)
{
  switch (ends) {
  case EndsPicture::Hemispherical:
    return QStringLiteral("Der untere Boden bis zur Höhe y hält Pi mal y Quadrat mal 3 r minus y, durch 3.");
  case EndsPicture::Ellipsoidal:
    return QStringLiteral("Der untere Boden bis zur Höhe y hält Pi mal r Quadrat mal y Quadrat mal 3 t minus y, durch "
                          "3 t Quadrat; t ist ein Viertel von D.");
  default:
    return QStringLiteral("Der untere Boden bis zur Höhe y ist das Integral der Kreisflächen seiner Querschnitte; ihr "
                          "Radius folgt in der Krempe dem Krempenradius K mal D, in der Wölbung dem Wölbradius F mal "
                          "D. Klöpper: F 1, K 0,1. Korbbogen: F 0,8, K 0,154.");
  }
}

// Declared ahead because ModelLook uses it before its definition. Both unnamed namespaces in a
// source file are one and the same, so this declares the function defined further down.
InfoWindow::Look ModelOfForm(const PictureChoice& choice);

} // namespace

// The contrast flag is not looked at: the formula pictures have no second version here. Sphere and
// MakerChart ignore the ends as well.
InfoWindow::Look FormulaLook(const PictureChoice& choice)
{
  const EndsPicture ends = PictureOf(choice.ends);
  switch (choice.form) {
  case PictureForm::Sphere:
    return FormulaWindowLook(QStringLiteral("formula_sphere.jpg"),
                             QStringLiteral("Der Inhalt V ist Pi mal h Quadrat mal 3 R minus h, durch 3; dabei ist R "
                                            "der halbe Durchmesser und h die Füllhöhe vom tiefsten Punkt innen."));
  case PictureForm::MakerChart:
    return FormulaWindowLook(
        QStringLiteral("formula_maker_chart.jpg"),
        QStringLiteral("Nach Herstellertabelle, linear zwischen den Zeilen: der Inhalt einer Zeile und der Anteil der "
                       "Höhe bis zur nächsten am Unterschied ihrer Inhalte, mal der Anzahl N der verbundenen Tanks."));
  case PictureForm::Upright:
    // Flat ends have no depth t, so the formula in three sections below would not fit them; they
    // need their own picture and text.
    if (ends == EndsPicture::Flat)
      return FormulaWindowLook(QStringLiteral("formula_upright_flat.jpg"),
                               QStringLiteral("Der Inhalt V ist Pi mal r Quadrat mal h; dabei ist r der Radius und h "
                                              "die Füllhöhe vom Boden innen."));
    // The last choice takes Klöpper and Korbbogen together. The text describes three zones of h:
    // with H = 2000 and t = 300 they are up to 300, from 300 to 1700, and above 1700.
    return FormulaWindowLook(
        ends == EndsPicture::Hemispherical ? QStringLiteral("formula_upright_hemispherical.jpg")
        : ends == EndsPicture::Ellipsoidal ? QStringLiteral("formula_upright_ellipsoidal.jpg")
                                           : QStringLiteral("formula_upright_torispherical.jpg"),
        QStringLiteral("Der Inhalt V ist bis zur Tiefe t des unteren Bodens der Inhalt dieses Bodens, darüber dazu Pi "
                       "mal r Quadrat mal h minus t, und oberhalb von H minus t der volle Tank weniger der leere Teil "
                       "des oberen Bodens. ") +
            UprightEndsInWords(ends));
  case PictureForm::Lying:
    break;
  }
  // Only lying tanks arrive here. This Look is written out in full because it sets a client size,
  // which FormulaWindowLook does not; 7890 by 975 twips are 526 by 65 pixels at 96 dpi.
  if (ends == EndsPicture::Flat)
    // The picture is two pixels wider than the window and cut at its right edge.
    return {.name = QStringLiteral("Form2"),
            .caption = QStringLiteral("Formel"),
            .icon = QStringLiteral("brain_icon.gif"),
            .clientWidth = 7890.0f,
            .clientHeight = 975.0f,
            .pictureName = QStringLiteral("Image1"),
            .picture = QStringLiteral("formula.jpg"),
            .pictureAccessibleName = QStringLiteral("Formel für den Inhalt"),
            // In words, as a screen reader says them well.
            .pictureDescription = QStringLiteral(
                "Der Inhalt V ist r Quadrat mal L mal die Differenz aus dem Arkuskosinus des Quotienten von r "
                "minus h und r und dem Produkt aus r minus h und der Wurzel aus 2 mal r mal h minus h Quadrat, "
                "geteilt durch r Quadrat; dabei ist r der Radius, h die Füllhöhe und L die Länge.")};
  // L runs over both ends, so the cylinder is only L minus 2 t long: 5000 for L = 6000 and t =
  // 500. The segment text explains the area A that the first sentence uses.
  return FormulaWindowLook(ends == EndsPicture::Hemispherical ? QStringLiteral("formula_lying_hemispherical.jpg")
                           : ends == EndsPicture::Ellipsoidal ? QStringLiteral("formula_lying_ellipsoidal.jpg")
                                                              : QStringLiteral("formula_lying_torispherical.jpg"),
                           QStringLiteral("Der Inhalt V ist der Mantel, die Fläche A von h mal L minus 2 t, und dazu "
                                          "zwei Böden der Tiefe t; L ist die Länge über alles. ") +
                               SegmentInWords + QStringLiteral(" ") + LyingEndsInWords(ends));
}

InfoWindow::Look ModelLook(const PictureChoice& choice)
{
  // The contrast name is derived after the form is settled, so each branch of ModelOfForm names
  // only the normal picture: model_sphere.gif becomes model_sphere_contrast.gif. This relies on
  // every name there ending in .gif and containing it once.
  InfoWindow::Look look = ModelOfForm(choice);
  // Each model has a twin drawn for high contrast beside it.
  if (choice.contrast)
    look.picture.replace(QStringLiteral(".gif"), QStringLiteral("_contrast.gif"));
  return look;
}

namespace {

InfoWindow::Look ModelOfForm(const PictureChoice& choice)
{
  const EndsPicture ends = PictureOf(choice.ends);
  // Ends in the article "die ", so whatever is appended must begin with a feminine noun, as "Höhe
  // H" and "Länge L" do. Being static, it is built on the first call only.
  static const QString measures = QStringLiteral("; eingezeichnet sind der Durchmesser D, die Füllhöhe h und die ");
  switch (choice.form) {
  case PictureForm::Sphere:
    return ModelWindowLook(QStringLiteral("model_sphere.gif"), QStringLiteral("Schnitt durch einen Kugeltank"),
                           QStringLiteral("Kugeltank mit Flüssigkeit; eingezeichnet sind der Durchmesser D und die "
                                          "Füllhöhe h vom tiefsten Punkt innen."));
  case PictureForm::MakerChart:
    return ModelWindowLook(QStringLiteral("model_battery.gif"),
                           QStringLiteral("Verbundene Tanks nach Herstellertabelle"),
                           QStringLiteral("Drei unten verbundene Tanks mit einem Füllstand; eingezeichnet ist die "
                                          "Füllhöhe h, deren Inhalt die Peiltabelle des Herstellers gibt."));
  case PictureForm::Upright:
    return ModelWindowLook(
        QStringLiteral("model_upright_%1.gif").arg(QLatin1String(EndsFileName(ends))),
        QStringLiteral("Schnitt durch einen stehenden Tank ") + WithEnds(ends),
        QStringLiteral("Stehender Tank ") + WithEnds(ends) + measures +
            QStringLiteral("Höhe H über alles vom tiefsten Punkt des unteren Bodens bis zum Scheitel des oberen."));
  case PictureForm::Lying:
    break;
  }
  // Must come before the general return, which would otherwise ask for model_lying_flach.gif; flat
  // lying tanks use tank_model.gif in a window of fixed size.
  if (ends == EndsPicture::Flat)
    return {.name = QStringLiteral("Form3"),
            .caption = QStringLiteral("Bild Modell Tank"),
            .icon = QStringLiteral("gauge_icon.gif"),
            .clientWidth = 6510.0f,
            .clientHeight = 6330.0f,
            .pictureName = QStringLiteral("Image2"),
            .picture = QStringLiteral("tank_model.gif"),
            .pictureAccessibleName = QStringLiteral("Modell eines liegenden Tanks"),
            .pictureDescription = QStringLiteral("Zylindrischer Tank mit Füllstandsanzeige; eingezeichnet sind "
                                                 "die Länge L, der Durchmesser D und die Füllhöhe h.")};
  return ModelWindowLook(QStringLiteral("model_lying_%1.gif").arg(QLatin1String(EndsFileName(ends))),
                         QStringLiteral("Schnitt durch einen liegenden Tank ") + WithEnds(ends),
                         QStringLiteral("Liegender Tank ") + WithEnds(ends) + measures +
                             QStringLiteral("Länge L über alles von Scheitel zu Scheitel der beiden Böden."));
}

} // namespace

// Here the contrast suffix goes in through a placeholder, not by replacing the extension as in
// ModelLook.
SketchLook SketchOf(const PictureChoice& choice)
{
  const QString contrast = choice.contrast ? QStringLiteral("_contrast") : QString();
  switch (choice.form) {
  case PictureForm::Sphere:
    return {.picture = QStringLiteral("sketch_sphere%1.gif").arg(contrast),
            .name = QStringLiteral("Skizze des Kugeltanks"),
            .description = QStringLiteral("Kugel mit Flüssigkeit, Durchmesser D und Füllhöhe h")};
  case PictureForm::MakerChart:
    return {.picture = QStringLiteral("sketch_battery%1.gif").arg(contrast),
            .name = QStringLiteral("Skizze verbundener Tanks nach Herstellertabelle"),
            .description = QStringLiteral("Verbundene Tanks mit einem Füllstand und der Füllhöhe h")};
  // The braces confine ends to this case; without them the jump to the next label would cross its
  // initialisation, which C++ forbids.
  case PictureForm::Upright: {
    const EndsPicture ends = PictureOf(choice.ends);
    // Both placeholders are filled in one call, for example to
    // sketch_upright_korbbogen_contrast.gif.
    return {.picture = QStringLiteral("sketch_upright_%1%2.gif").arg(QLatin1String(EndsFileName(ends)), contrast),
            .name = QStringLiteral("Skizze des stehenden Tanks ") + WithEnds(ends),
            .description = QStringLiteral("Stehender Tank mit Flüssigkeit, Durchmesser D und Füllhöhe h vom "
                                          "tiefsten Punkt innen")};
  }
  case PictureForm::Lying:
    break;
  }
  return {.picture = QStringLiteral("sketch%1.gif").arg(contrast),
          .name = QStringLiteral("Skizze des Tankquerschnitts"),
          .description = QStringLiteral("Kreis mit Flüssigkeit, Durchmesser D und Füllhöhe h")};
}

} // namespace pegulon
