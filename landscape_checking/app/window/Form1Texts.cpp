/*
 * Puts the window's fixed texts into one of two languages while it runs. French and English both
 * lead to applyLanguage, which first records the language in the report and the settings, then
 * goes through tabs, columns, option groups, buttons, counters, tooltips and status panels. Each
 * text is fetched by its TextId and converted in one helper. Arrays of ids are paired with arrays
 * of widgets by position, so the order on both sides must match.
 */
#include "landscape_checking/app/window/Form1.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

namespace checking {

namespace {

// Reads the stored text as UTF-8 and turns each CR LF pair into a single LF, so "a\r\nb" becomes
// "a\nb" and labels and tooltips get one line break. A CR standing alone is left as it is.
QString t(TextId id, Lang lang) {
    QString s = QString::fromUtf8(text(id, lang));
    s.replace("\r\n", "\n");
    return s;
}

} // namespace

void TForm1::French() {
    applyLanguage(Lang::French);
}

void TForm1::English() {
    applyLanguage(Lang::English);
}

// Sets every fixed text in one language. The option groups keep their selected and checked
// items, and the options group its enabled state, across the switch.
void TForm1::applyLanguage(Lang lang) {
    // Done before any widget is touched, so that lang() already gives the new language for the
    // rest of the switch.
    report_.setLang(lang);
    ledFR->setVisible(lang == Lang::French);
    ledEN->setVisible(lang == Lang::English);
    // Written on each call, even when the language is the one already in use.
    settings_->writeLang(lang);

    PageRapport->setTabText(0, t(TextId::TabScenes, lang));
    PageRapport->setTabText(1, t(TextId::TabOutput, lang));
    PageRapport->setTabText(2, t(TextId::TabTree, lang));
    PageRapport->setTabText(3, t(TextId::TabGhosts, lang));
    Load->setText(t(TextId::LoadButton, lang));
    verifier->setText(t(TextId::CheckButton, lang));
    CheckArbre->setText(t(TextId::GenerateTree, lang));

    // The empty first string leaves column 0 without a title. The ten titles that follow therefore
    // fall on columns 1 to 10, with the name in column 1 and the size in column 10.
    QStringList columns{QString()};
    for (TextId id :
         {TextId::ColumnName, TextId::ColumnVersion, TextId::ColumnOrigin, TextId::ColumnTerrain,
          TextId::ColumnAirports, TextId::ColumnObjects, TextId::ColumnTextures,
          TextId::ColumnTexturesAutogen, TextId::ColumnDate, TextId::ColumnSize})
        columns << t(id, lang);
    ListScenes->setHeaderLabels(columns);

    // Item texts only: the buttons themselves, and so their states, stay.
    RadioGroup1->setTitle(t(TextId::TypeCaption, lang));
    // Entry i names typeItems[i], so reordering either side alone would put a label on the wrong
    // button.
    const TextId types[] = {TextId::TypeBasic, TextId::TypeDeveloper, TextId::TypeSelection};
    for (int i = 0; i < 3; ++i)
        typeItems[i]->setText(t(types[i], lang));
    CheckGroup1->setTitle(t(TextId::ScopeCaption, lang));
    // The array takes its length from its five entries, but the loop below runs to scopeCount. A
    // new scope needs an entry here as well, or the loop would read past the end.
    const TextId scopeTexts[] = {TextId::ScopeAirports, TextId::ScopeSceneryObjects,
                                 TextId::ScopeAutogenObjects, TextId::ScopeAllObjects,
                                 TextId::ScopeUsage};
    for (int i = 0; i < scopeCount; ++i)
        scopeItems[i]->setText(t(scopeTexts[i], lang));
    Options2->setTitle(t(TextId::OptionsCaption, lang));
    const TextId options[] = {TextId::OptionTree, TextId::OptionHexa, TextId::OptionErrors};
    for (int i = 0; i < 3; ++i)
        optionItems[i]->setText(t(options[i], lang));
    LevelDetail->setTitle(t(TextId::DetailCaption, lang));
    const TextId details[] = {TextId::DetailMinimum, TextId::DetailStandard, TextId::DetailMaximum};
    for (int i = 0; i < 3; ++i)
        detailItems[i]->setText(t(details[i], lang));
    Label1->setText(t(TextId::BaseDirLabel, lang));
    BitBtn6->setText(t(TextId::ResetButton, lang));
    BitBtn5->setText(t(TextId::ResetButton, lang));
    SaveText1->setText(t(TextId::CleanButton, lang));
    SaveText->setText(t(TextId::SaveButton, lang));
    PP->setText(t(TextId::ClipboardButton, lang));
    FixGhosts->setText(t(TextId::FixGhosts, lang));
    if (LabelGhosts->text().isEmpty())
        LabelGhosts->setText(t(TextId::GhostsLabel, lang));

    // Sized by counterCount: one entry too many does not compile, but one too few compiles and
    // leaves a zero TextId in the last place. The order has to be that of the counter columns in
    // counterTitles.
    const TextId titles[counterCount] = {TextId::CounterProcessed,  TextId::CounterPresent,
                                         TextId::CounterNoTexture,  TextId::CounterMissing,
                                         TextId::CounterExtraneous, TextId::CounterErrors,
                                         TextId::CounterUsed,       TextId::CounterUnused};
    // The first index is the tab, 0 for text and 1 for tree. The rows differ only at index 3, the
    // missing counter, whose hint depends on the tab.
    const TextId hints[2][counterCount] = {
        {TextId::HintProcessed, TextId::HintPresent, TextId::HintNoTexture, TextId::HintMissingText,
         TextId::HintExtraneous, TextId::HintErrors, TextId::HintUsed, TextId::HintUnused},
        {TextId::HintProcessed, TextId::HintPresent, TextId::HintNoTexture, TextId::HintMissingTree,
         TextId::HintExtraneous, TextId::HintErrors, TextId::HintUsed, TextId::HintUnused}};
    // Titles are the same on both tabs; only the tooltip is looked up by tab. The counter values
    // in counterLabels are not touched, so a switch keeps the numbers.
    for (int tab = 0; tab < 2; ++tab)
        for (int i = 0; i < counterCount; ++i) {
            counterTitles[tab][i]->setText(t(titles[i], lang));
            counterTitles[tab][i]->setToolTip(t(hints[tab][i], lang));
        }

    ListScenes->setToolTip(t(TextId::HintList, lang));
    Load->setToolTip(t(TextId::HintLoad, lang));
    verifier->setToolTip(t(TextId::HintCheck, lang));
    PP->setToolTip(t(TextId::HintClipboard, lang));
    SaveText->setToolTip(t(TextId::HintSave, lang));
    SaveText1->setToolTip(t(TextId::HintClean, lang));
    BitBtn6->setToolTip(t(TextId::HintReset, lang));
    BitBtn5->setToolTip(t(TextId::HintReset, lang));
    DirectoryEdit1->setToolTip(t(TextId::HintBaseDir, lang));
    LevelDetail->setToolTip(t(TextId::HintDetail, lang));
    RadioGroup1->setToolTip(t(TextId::HintType, lang));
    CheckArbre->setToolTip(t(TextId::HintGenerateTree, lang));
    Options2->setToolTip(t(TextId::HintOptions, lang));
    FR->setToolTip(t(TextId::HintFrench, lang));
    EN->setToolTip(t(TextId::HintEnglish, lang));
    GhostCHGBT->setToolTip(t(TextId::HintGhostButton, lang));

    // The whole panel is rebuilt because the translated prefix and the folder share one text.
    statusPanels[0]->setText(t(TextId::StatusInstallDir, lang) +
                             QString::fromStdString(installFolder_));
    statusPanels[1]->setText(t(TextId::StatusFixed, lang));
    statusPanels[2]->setText(langCode(lang));
}

} // namespace checking
