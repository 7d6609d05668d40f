/*
 * Builds the main window in code, lists the landscapes of a base folder, starts a verification of
 * the ticked ones and shows its results. Construction has two steps: buildWindow creates and
 * connects the widgets, then FormCreate loads the settings into them. LoadClick fills the list,
 * VerifClick gathers the ticked rows and the options and hands this window to the run, which
 * reports back through the view and page methods near the end. Events can be handled during long
 * work, so running_ and disabled inputs keep a second run, a folder change or a close from
 * interfering.
 */
#include "landscape_checking/app/window/Form1.h"

#include "landscape_checking/app/window/CheckList.h"

#include "landscape_checking/core/InstallFolder.h"
#include "landscape_checking/core/LandscapeList.h"
#include "landscape_checking/core/ReadableText.h"
#include "platform/FileChoice.h"
#include "platform/Messages.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace checking {

namespace {

QString q(const std::string& s) {
    return QString::fromStdString(s);
}

// A string view need not end in a zero byte, so its length is passed along.
QString q(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// Pictures of the tree's image indexes: a coloured dot per state.
QIcon stateIcon(int image) {
    QColor colour;
    switch (image) {
    case 0:
        colour = QColor(0x2e, 0x9d, 0x3a);
        break;
    case 1:
        colour = QColor(0xd0, 0x30, 0x30);
        break;
    case 2:
        colour = QColor(0xe0, 0x8a, 0x1e);
        break;
    case 5:
        colour = QColor(0x80, 0x80, 0x80);
        break;
    case 6:
        colour = QColor(0x8e, 0x44, 0xad);
        break;
    case 17:
        colour = QColor(0xf1, 0xc4, 0x0f);
        break;
    case NodeImage::Unused:
        colour = QColor(0xb0, 0xb0, 0xb0);
        break;
    case NodeImage::Used:
        colour = QColor(0x2a, 0x6f, 0xd6);
        break;
    // An image number without a case of its own still gets a dot, in dark grey.
    default:
        colour = QColor(0x40, 0x40, 0x40);
        break;
    }
    // The circle is 10 pixels wide in a 14 pixel picture, which leaves a 2 pixel transparent
    // margin for the smoothed outline.
    QPixmap pixmap(14, 14);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(colour);
    painter.setPen(colour.darker(140));
    painter.drawEllipse(2, 2, 10, 10);
    return QIcon(pixmap);
}

QLabel* led(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setFixedSize(10, 10);
    label->setStyleSheet("background:#2e9d3a; border-radius:5px;");
    return label;
}

// A flag drawn in three bands, blue-white-red or the cross of the other language.
QIcon flagIcon(bool french) {
    QPixmap pixmap(30, 20);
    QPainter p(&pixmap);
    if (french) {
        p.fillRect(0, 0, 10, 20, QColor(0x00, 0x23, 0x95));
        p.fillRect(10, 0, 10, 20, Qt::white);
        p.fillRect(20, 0, 10, 20, QColor(0xed, 0x29, 0x39));
    } else {
        p.fillRect(0, 0, 30, 20, QColor(0x01, 0x21, 0x69));
        // The white cross is drawn first, 5 pixels wide, and the red one over it, 3 pixels wide,
        // so a white edge of (5 - 3) / 2 = 1 pixel stays on each side. In the other order the
        // white would cover the red.
        p.setPen(QPen(Qt::white, 5));
        p.drawLine(15, 0, 15, 20);
        p.drawLine(0, 10, 30, 10);
        p.setPen(QPen(QColor(0xc8, 0x10, 0x2e), 3));
        p.drawLine(15, 0, 15, 20);
        p.drawLine(0, 10, 30, 10);
    }
    return QIcon(pixmap);
}

// Must match the order of the addTab calls in buildWindow, where the ghost page comes fourth, at
// index 3. Moving a tab without changing this number would hide or show the wrong page.
constexpr int ghostTabIndex = 3;

// Where a landscape row keeps its folder's name as stored on disk: its shown text is UTF-8.
constexpr int storedNameRole = Qt::UserRole;

// One row of the landscape list, unticked, not yet in the list.
std::unique_ptr<QTreeWidgetItem> landscapeItem(const TLandscapeRow& row) {
    auto item = std::make_unique<QTreeWidgetItem>();
    // TCheckList toggles a row with the keyboard when it is checkable and enabled, so the
    // checkable flag is set explicitly here.
    item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsEditable);
    item->setCheckState(0, Qt::Unchecked);
    // Ten texts for columns 1 to 10; column 0 holds the tick alone, hence the c + 1 below. The
    // name is made readable for display, so this cell cannot be used to find the folder again.
    const std::string cells[10] = {readableText(row.name),
                                   row.version,
                                   row.origin,
                                   row.terrain,
                                   row.airports,
                                   row.objects,
                                   row.textures,
                                   row.texturesAutogen,
                                   row.date,
                                   row.size};
    for (int c = 0; c < 10; ++c)
        item->setText(c + 1, q(cells[c]));
    // The untouched bytes of the folder name travel with the row. VerifClick reads them back from
    // the same column and role, so a name that is shown differently still reaches the run as it is
    // on disk.
    item->setData(1, storedNameRole,
                  QByteArray(row.name.data(), static_cast<qsizetype>(row.name.size())));
    // The column is narrow for what it may say ("Directory cannot be read"): shown whole on hover.
    if (!row.version.empty())
        item->setToolTip(2, q(row.version));
    item->setTextAlignment(10, Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

// The widgets must exist before FormCreate, which sets their state through the member pointers.
TForm1::TForm1(const TForm1Services& services, QWidget* parent)
    : QMainWindow(parent), services_(services) {
    report_.setView(this);
    buildWindow();
    FormCreate();
}

TForm1::~TForm1() {
    // Focus moves while the children go; nothing may reach them then.
    disconnect(qApp, nullptr, this, nullptr);
    // The report must not keep a pointer to a window that is going away.
    report_.setView(nullptr);
}

// Creates the widgets and connects their signals, but reads no settings: settings_ does not exist
// until FormCreate makes it, and most handlers write to it. No handler may therefore be triggered
// from here.
void TForm1::buildWindow() {
    setWindowTitle("Pellora");
    setMinimumSize(900, 400);
    setMaximumWidth(1675);
    setStyleSheet("QMainWindow { background: white; }");

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);

    auto* head = new QHBoxLayout;
    auto* titleBox = new QVBoxLayout;
    TitleLabel = new QLabel("Pellora", central);
    QFont titleFont = TitleLabel->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(43);
    TitleLabel->setFont(titleFont);
    TitleLabel->setStyleSheet("color: red;");
    versionsc = new QLabel(central);
    titleBox->addWidget(TitleLabel);
    titleBox->addWidget(versionsc);
    head->addLayout(titleBox);

    auto* folderBox = new QVBoxLayout;
    Label1 = new QLabel(central);
    auto* folderRow = new QHBoxLayout;
    DirectoryEdit1 = new QLineEdit(central);
    browse = new QToolButton(central);
    browse->setText("...");
    folderRow->addWidget(DirectoryEdit1);
    folderRow->addWidget(browse);
    folderBox->addWidget(Label1);
    folderBox->addLayout(folderRow);
    BarCount = new QProgressBar(central);
    BarCount->setRange(0, 100);
    folderBox->addWidget(BarCount);
    head->addLayout(folderBox, 1);

    auto* flags = new QGridLayout;
    FR = new QToolButton(central);
    FR->setIcon(flagIcon(true));
    FR->setIconSize(QSize(30, 20));
    EN = new QToolButton(central);
    EN->setIcon(flagIcon(false));
    EN->setIconSize(QSize(30, 20));
    ledFR = led(central);
    ledEN = led(central);
    flags->addWidget(FR, 0, 0);
    flags->addWidget(EN, 0, 1);
    flags->addWidget(ledFR, 1, 0, Qt::AlignHCenter);
    flags->addWidget(ledEN, 1, 1, Qt::AlignHCenter);
    head->addLayout(flags);
    layout->addLayout(head);

    layout->addWidget(buildOptions());

    PageRapport = new QTabWidget(central);
    TabSheet1 = buildListTab();
    TabSheet2 = buildReportTab();
    TabArbre = buildTreeTab();
    TabSheet3 = buildGhostTab();
    PageRapport->addTab(TabSheet1, QString());
    PageRapport->addTab(TabSheet2, QString());
    PageRapport->addTab(TabArbre, QString());
    PageRapport->addTab(TabSheet3, QString());
    layout->addWidget(PageRapport, 1);

    // Never shown; kept so its setting is written as before.
    CheckArbre = new QCheckBox(central);
    CheckArbre->hide();
    CheckArbre->setEnabled(false);

    setCentralWidget(central);

    // Minimum widths of the five status panels. The first has stretch 1 and takes the spare width;
    // panel 3 shows the elapsed time and panel 4 the clock.
    const int widths[5] = {550, 145, 50, 75, 75};
    for (int i = 0; i < 5; ++i) {
        statusPanels[i] = new QLabel(this);
        statusPanels[i]->setMinimumWidth(widths[i]);
        if (i > 0)
            statusPanels[i]->setAlignment(Qt::AlignCenter);
        statusBar()->addPermanentWidget(statusPanels[i], i == 0 ? 1 : 0);
    }

    // Both timers tick once a second. Timer1 is started by startElapsed and stopped by
    // stopElapsed, while Timer2 is started at the end of FormCreate to keep the clock panel
    // current.
    Timer1 = new QTimer(this);
    Timer1->setInterval(1000);
    Timer2 = new QTimer(this);
    Timer2->setInterval(1000);

    connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);
    connect(Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);
    connect(FR, &QToolButton::clicked, this, &TForm1::French);
    connect(EN, &QToolButton::clicked, this, &TForm1::English);
    connect(DirectoryEdit1, &QLineEdit::textChanged, this, &TForm1::DirectoryEdit1Change);
    connect(browse, &QToolButton::clicked, this, [this] {
        if (!services_.files)
            return;
        // The chosen folder goes through the edit line, so its change handler clears the list and
        // stores the folder just as for typed text. Without a choice nothing changes.
        if (auto folder =
                services_.files->chooseFolder(text(TextId::BaseDirLabel, lang()), baseDir_))
            DirectoryEdit1->setText(q(*folder));
    });
    // idClicked and clicked are not sent by setChecked, so FormCreate and applyType can set the
    // buttons without writing settings back. FixGhosts below uses toggled instead, which also
    // reports changes made by code.
    connect(typeGroup_, &QButtonGroup::idClicked, this, &TForm1::RadioGroup1Click);
    connect(detailGroup_, &QButtonGroup::idClicked, this, &TForm1::LevelDetailClick);
    for (int i = 0; i < scopeCount; ++i)
        connect(scopeItems[i], &QCheckBox::clicked, this, [this] {
            // Written at once too, so a choice survives closing without leaving the group.
            settings_->writeScopes(scopes());
        });
    for (int i = 0; i < 3; ++i)
        connect(optionItems[i], &QCheckBox::clicked, this, [this, i] { Options2ItemClick(i); });
    connect(FixGhosts, &QCheckBox::toggled, this, &TForm1::FixGhostsChange);
    connect(Load, &QPushButton::clicked, this, &TForm1::LoadClick);
    connect(verifier, &QPushButton::clicked, this, &TForm1::VerifClick);
    connect(SaveText1, &QPushButton::clicked, this, &TForm1::EffClick);
    connect(SaveText, &QPushButton::clicked, this, &TForm1::BitBtn3Click);
    connect(PP, &QPushButton::clicked, this, &TForm1::BitBtn4Click);
    connect(BitBtn6, &QPushButton::clicked, this, &TForm1::BitBtn6Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TForm1::BitBtn5Click);
    connect(GhostCHGBT, &QPushButton::clicked, this, &TForm1::GhostCHGBTClick);
    connect(qApp, &QApplication::focusChanged, this, &TForm1::trackFocus);
}

QWidget* TForm1::buildOptions() {
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);

    RadioGroup1 = new QGroupBox(row);
    auto* typeLayout = new QVBoxLayout(RadioGroup1);
    typeGroup_ = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        typeItems[i] = new QRadioButton(RadioGroup1);
        typeLayout->addWidget(typeItems[i]);
        // The id is the button's index, 0 to 2, while the stored type counts from 1: a click on
        // the second button sends id 1 and RadioGroup1Click stores type 2.
        typeGroup_->addButton(typeItems[i], i);
    }
    layout->addWidget(RadioGroup1);

    CheckGroup1 = new QGroupBox(row);
    auto* scopeLayout = new QGridLayout(CheckGroup1);
    for (int i = 0; i < scopeCount; ++i) {
        scopeItems[i] = new QCheckBox(CheckGroup1);
        // The boxes fill three rows, column by column: box 4 goes to row 4 % 3 = 1, column 4 / 3 =
        // 1.
        scopeLayout->addWidget(scopeItems[i], i % 3, i / 3);
    }
    layout->addWidget(CheckGroup1, 1);

    Options2 = new QGroupBox(row);
    auto* optionLayout = new QHBoxLayout(Options2);
    for (int i = 0; i < 3; ++i) {
        optionItems[i] = new QCheckBox(Options2);
        optionLayout->addWidget(optionItems[i]);
    }
    layout->addWidget(Options2);

    LevelDetail = new QGroupBox(row);
    auto* detailLayout = new QVBoxLayout(LevelDetail);
    detailGroup_ = new QButtonGroup(this);
    for (int i = 0; i < 3; ++i) {
        detailItems[i] = new QRadioButton(LevelDetail);
        detailLayout->addWidget(detailItems[i]);
        detailGroup_->addButton(detailItems[i], i);
    }
    // The middle level is a starting state; FormCreate checks the stored level instead, and the
    // group allows one checked button at a time.
    detailItems[1]->setChecked(true);
    layout->addWidget(LevelDetail);

    auto* buttons = new QVBoxLayout;
    Load = new QPushButton(row);
    verifier = new QPushButton(row);
    buttons->addWidget(Load);
    buttons->addWidget(verifier);
    buttons->addStretch();
    layout->addLayout(buttons);
    return row;
}

QWidget* TForm1::buildListTab() {
    auto* tab = new QWidget;
    auto* layout = new QHBoxLayout(tab);
    ProgressBar1 = new QProgressBar(tab);
    ProgressBar1->setOrientation(Qt::Vertical);
    // A vertical bar fills from the bottom by default; inverted, it fills downwards, the way the
    // rows of the list follow each other.
    ProgressBar1->setInvertedAppearance(true);
    ProgressBar1->setTextVisible(false);
    // A range of 0..0 would show Qt's busy animation; an empty bar is 0 of 1.
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    ProgressBar1->setFixedWidth(14);
    layout->addWidget(ProgressBar1);

    auto* right = new QVBoxLayout;
    ListScenes = new TCheckList(tab);
    ListScenes->setColumnCount(11);
    ListScenes->setRootIsDecorated(false);
    ListScenes->setAllColumnsShowFocus(true);
    ListScenes->setSelectionMode(QAbstractItemView::SingleSelection);
    ListScenes->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const int widths[11] = {24, 120, 100, 75, 100, 100, 100, 100, 130, 100, 100};
    for (int i = 0; i < 11; ++i)
        ListScenes->setColumnWidth(i, widths[i]);
    right->addWidget(ListScenes, 1);
    FixGhosts = new QCheckBox(tab);
    // Stays out of sight until setGhostVisibility shows it, which depends on the chosen type,
    // scopes and options.
    FixGhosts->hide();
    right->addWidget(FixGhosts);
    layout->addLayout(right, 1);
    return tab;
}

QWidget* TForm1::buildCounters(Tab tab) {
    auto* box = new QWidget;
    auto* grid = new QGridLayout(box);
    // The text tab becomes row 0 and the tree tab row 1 of the counter arrays. labelChanged picks
    // its row by the same comparison, so the two must stay alike.
    const int t = tab == Tab::Tree;
    for (int i = 0; i < counterCount; ++i) {
        counterTitles[t][i] = new QLabel(box);
        counterLabels[t][i] = new QLabel("0", box);
        counterLabels[t][i]->setMinimumWidth(48);
        counterLabels[t][i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(counterTitles[t][i], i, 0);
        grid->addWidget(counterLabels[t][i], i, 1);
    }
    // An empty row below the counters takes the spare height, which keeps the counters together at
    // the top.
    grid->setRowStretch(counterCount, 1);
    return box;
}

QWidget* TForm1::buildReportTab() {
    auto* tab = new QWidget;
    auto* layout = new QHBoxLayout(tab);
    Memo1 = new QPlainTextEdit(tab);
    Memo1->setReadOnly(true);
    // Without wrapping, a long report line stays on one row and the columns made by tab stops
    // remain aligned.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    Memo1->setFont(QFont("DejaVu Sans Mono", 9));
    layout->addWidget(Memo1, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(buildCounters(Tab::Text));
    BitBtn6 = new QPushButton(tab);
    SaveText1 = new QPushButton(tab);
    SaveText = new QPushButton(tab);
    PP = new QPushButton(tab);
    for (auto* b : {BitBtn6, SaveText1, SaveText, PP})
        side->addWidget(b);
    side->addStretch();
    layout->addLayout(side);
    return tab;
}

QWidget* TForm1::buildTreeTab() {
    auto* tab = new QWidget;
    auto* layout = new QHBoxLayout(tab);
    TreeView1 = new QTreeWidget(tab);
    TreeView1->setHeaderHidden(true);
    TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TreeView1->setAllColumnsShowFocus(true);
    layout->addWidget(TreeView1, 1);
    auto* side = new QVBoxLayout;
    side->addWidget(buildCounters(Tab::Tree));
    BitBtn5 = new QPushButton(tab);
    side->addWidget(BitBtn5);
    side->addStretch();
    layout->addLayout(side);
    return tab;
}

QWidget* TForm1::buildGhostTab() {
    auto* tab = new QWidget;
    auto* layout = new QVBoxLayout(tab);
    ListGhosts = new QTreeWidget(tab);
    ListGhosts->setRootIsDecorated(false);
    ListGhosts->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListGhosts->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListGhosts->setColumnCount(7);
    // The headers are taken from the English texts, as this runs before FormCreate has read a
    // language from the settings. Their order must match the columns filled in ghostListChanged.
    QStringList headers;
    for (TextId id :
         {TextId::GhostColumnLandscape, TextId::GhostColumnAutogen, TextId::GhostColumnOffset,
          TextId::GhostColumnObject, TextId::GhostColumnGhost, TextId::GhostColumnExtension,
          TextId::GhostColumnGeneric})
        headers << QString::fromUtf8(text(id, Lang::English));
    ListGhosts->setHeaderLabels(headers);
    ListGhosts->setColumnWidth(0, 150);
    ListGhosts->setColumnWidth(2, 47);
    ListGhosts->setColumnWidth(3, 64);
    ListGhosts->setSortingEnabled(true);
    ListGhosts->sortByColumn(0, Qt::AscendingOrder);
    layout->addWidget(ListGhosts, 1);
    auto* row = new QHBoxLayout;
    GhostCHGBT = new QPushButton("Fix", tab);
    // Stays disabled until enableGhostRepair allows a repair and no run is going on.
    GhostCHGBT->setEnabled(false);
    LabelGhosts = new QLabel(tab);
    LabelGhosts->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    row->addWidget(GhostCHGBT);
    row->addWidget(LabelGhosts, 1);
    layout->addLayout(row);
    return tab;
}

// Brings the built window to its starting state. The settings object comes first because the
// language, the options and the handlers triggered further down rely on it.
void TForm1::FormCreate() {
    versionsc->setText("v3.2.10");
    settings_ = std::make_unique<TPelloraSettings>(services_.settingsPath);
    // Registered before the first setting is written, so a failed write during startup is reported
    // too. The callback may hold this because the settings object belongs to the window.
    settings_->onWriteFailure([this](const std::string& why) {
        services_.messages->show(std::string(text(TextId::SettingsNotSaved, lang())) + "\n" + why,
                                 "Pellora", platform::Buttons::Ok, platform::Severity::Warning);
    });
    const TPlacement placement = settings_->readPlacement();
    setGeometry(placement.left, placement.top, placement.width, placement.height);
    BarCount->hide();
    report_.setCounter(Counter::Used, 0);
    report_.setCounter(Counter::Unused, 0);
    statusPanels[4]->setText(q(formatShortTime(services_.clock->now())));

    ListScenes->clear();
    ProgressBar1->setMinimum(0);
    verifier->setEnabled(false);
    LevelDetail->setEnabled(false);
    CheckGroup1->setEnabled(false);
    Options2->setEnabled(false);

    // The install folder is looked for from the program's own folder, and the process then moves
    // there, so relative paths resolve against it and not against the folder the program was
    // started from.
    installFolder_ = findInstallFolder(services_.executableDir);
    QDir::setCurrent(q(installFolder_));

    const TStartup start = settings_->read(installFolder_);
    expertMode_ = start.expert;
    debugGhosts_ = start.debugGhosts;
    applyLanguage(start.lang);
    typeVerif_ = start.type;
    optionItems[0]->setChecked(start.tree);
    for (int i = 0; i < scopeCount; ++i)
        scopeItems[i]->setChecked(start.scopes[i]);
    // The level counts from 1 and the buttons from 0, so level 2 checks detailItems[1]. The value
    // has to lie between 1 and 3, since it is used as an index without a check.
    nivDetail_ = start.detail;
    detailItems[nivDetail_ - 1]->setChecked(true);
    setGhostVisibility(false, false);
    TitleLabel->setText(expertMode_ ? "Pellora*" : "Pellora");
    // applyType sets the radio button and the option groups but leaves the verify button and the
    // detail group alone; the switch below deals with those.
    applyType(typeVerif_);
    switch (typeVerif_) {
    case TypeBasic:
        verifier->setEnabled(false);
        LevelDetail->setEnabled(true);
        break;
    case TypeDeveloper:
        verifier->setEnabled(true);
        LevelDetail->setEnabled(true);
        break;
    case TypeSelection:
        verifier->setEnabled(false);
        LevelDetail->setEnabled(true);
        break;
    }
    // Setting the folder runs its change handler, which disables the verify button again.
    DirectoryEdit1->setText(q(start.baseDir));
    PageRapport->setCurrentWidget(TabSheet1);
    Timer2->start();
}

// Makes the groups fit a type from 1 to 3: scopes are open to the developer type alone, the
// options to all but the basic one. The basic type also hides the ghost switch and tab; the others
// leave them as they are, since the option handlers decide that.
void TForm1::applyType(int type) {
    typeItems[type - 1]->setChecked(true);
    CheckGroup1->setEnabled(type == TypeDeveloper);
    Options2->setEnabled(type != TypeBasic);
    if (type == TypeBasic)
        setGhostVisibility(false, false);
}

// The switch and the tab are set separately because the tab can also come and go by itself,
// through FixGhostsChange, Options2Click or showPage.
void TForm1::setGhostVisibility(bool switchVisible, bool tabVisible) {
    FixGhosts->setVisible(switchVisible);
    PageRapport->setTabVisible(ghostTabIndex, tabVisible);
}

bool TForm1::ghostTabVisible() const {
    return PageRapport->isTabVisible(ghostTabIndex);
}

std::array<bool, scopeCount> TForm1::scopes() const {
    std::array<bool, scopeCount> out{};
    for (int i = 0; i < scopeCount; ++i)
        out[i] = scopeItems[i]->isChecked();
    return out;
}

void TForm1::closeEvent(QCloseEvent* event) {
    // The run holds this window's report and lists; it ends before the window does.
    if (running_) {
        event->ignore();
        return;
    }
    // geometry() leaves out the window frame, and so does setGeometry in FormCreate. Saving the
    // frame's position instead would shift the window by the size of its frame at each start.
    const QRect g = geometry();
    settings_->writePlacement({g.left(), g.top(), g.width(), g.height()});
    settings_->writeScopes(scopes());
    QMainWindow::closeEvent(event);
}

// Turns the application's focus changes into a "left the group" event for three groups. Moving
// between two boxes of one group does nothing, because both widgets are inside it. When focus
// leaves the application, now is null, which counts as outside, so the choices are stored then as
// well.
void TForm1::trackFocus(QWidget* old, QWidget* now) {
    auto inside = [](QWidget* w, QWidget* group) { return w && group->isAncestorOf(w); };
    if (inside(old, CheckGroup1) && !inside(now, CheckGroup1))
        CheckGroup1Exit();
    if (inside(old, Options2) && !inside(now, Options2))
        Options2Click();
    if (inside(old, RadioGroup1) && !inside(now, RadioGroup1))
        settings_->writeType(typeVerif_);
}

// Item 2 becomes type 3. A number outside 0 to 2 leaves the type as it was, and that unchanged
// value is written.
void TForm1::RadioGroup1Click(int item) {
    if (item >= 0 && item < 3) {
        typeVerif_ = item + 1;
        applyType(typeVerif_);
    }
    settings_->writeType(typeVerif_);
}

void TForm1::CheckGroup1Exit() {
    settings_->writeScopes(scopes());
    const bool show = scopeItems[ScopeAutogen]->isChecked() && optionItems[1]->isChecked();
    setGhostVisibility(show, show);
}

// A click on one of the three options stores the tree option and decides the ghost controls anew.
// They show when the second and third options are both ticked and, besides, either the autogen
// scope is ticked or the shared state is in selection mode.
void TForm1::Options2ItemClick(int /*item*/) {
    settings_->writeTree(optionItems[0]->isChecked());
    const bool show = optionItems[1]->isChecked() && optionItems[2]->isChecked() &&
                      (scopeItems[ScopeAutogen]->isChecked() || state_.selectionMode);
    setGhostVisibility(show, show);
}

// Called when focus leaves the group. It can hide the ghost tab but does not bring it back, and it
// leaves the FixGhosts switch as it is.
void TForm1::Options2Click() {
    if (!(optionItems[1]->isChecked() && optionItems[2]->isChecked()))
        PageRapport->setTabVisible(ghostTabIndex, false);
}

void TForm1::FixGhostsChange() {
    PageRapport->setTabVisible(ghostTabIndex, FixGhosts->isChecked());
}

// Works like the type: item 0 is level 1, and a number outside 0 to 2 keeps the current level.
void TForm1::LevelDetailClick(int item) {
    if (item >= 0 && item < 3)
        nivDetail_ = item + 1;
    settings_->writeDetail(nivDetail_);
}

// Runs at each change of the text, typed letters included. Listed rows belong to the folder they
// were read from, so they go at once and the verify button is disabled until LoadClick has filled
// the list again.
void TForm1::DirectoryEdit1Change() {
    ListScenes->clear();
    verifier->setEnabled(false);
    ProgressBar1->setValue(0);
    baseDir_ = DirectoryEdit1->text().toStdString();
    settings_->writeBaseDir(baseDir_);
    // The listed ghosts belong to the previous base folder.
    enableGhostRepair(false);
}

// Lists the landscapes in two steps: each folder is described into a row held outside the list,
// then the rows are added together. The inputs that could disturb this are disabled in between, as
// events are handled along the way.
void TForm1::LoadClick() {
    ListScenes->clear();
    ProgressBar1->setRange(0, 1);
    ProgressBar1->setValue(0);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The window has its events while the folders are walked; what would start another listing,
    // change the folder or check the half-made list waits for this one.
    const bool couldVerify = verifier->isEnabled();
    QWidget* const inputs[] = {Load, DirectoryEdit1, browse, verifier};
    for (QWidget* input : inputs)
        input->setEnabled(false);
    // The language buttons stay usable during the walk, so the language and the folder are copied
    // once and all rows of one listing agree.
    const Lang rowLang = lang();
    const std::string baseDir = baseDir_;
    const auto names = landscapeNames(baseDir);
    // At least 1, so that a folder without landscapes shows an empty bar instead of the busy
    // animation.
    ProgressBar1->setRange(0, std::max<int>(1, static_cast<int>(names.size())));
    // The rows go into the list together at the end: a list given its rows one at a time lays
    // itself out again after each while the events are handed on.
    std::vector<std::unique_ptr<QTreeWidgetItem>> rows;
    rows.reserve(names.size());
    QCoreApplication::processEvents();
    std::int64_t pumped = services_.clock->ticks();
    for (const std::string& name : names) {
        rows.push_back(landscapeItem(describeLandscape(baseDir, name, rowLang)));
        ProgressBar1->setValue(static_cast<int>(rows.size()));
        // Events are handed on between two rows once eventIntervalMs has passed, not after each
        // row. The clock is read again afterwards, so time spent in event handlers does not count
        // towards the next interval.
        if (services_.clock->ticks() - pumped >= eventIntervalMs) {
            QCoreApplication::processEvents();
            pumped = services_.clock->ticks();
        }
    }
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    for (auto& row : rows)
        items.append(row.release()); // the list owns its rows
    ListScenes->addTopLevelItems(items);
    for (QWidget* input : inputs)
        input->setEnabled(true);
    QApplication::restoreOverrideCursor();
    // The loop above has enabled the verify button along with the others, and this line corrects
    // it: with rows it is enabled, and with an empty list it returns to the state it had before
    // the listing.
    verifier->setEnabled(couldVerify || !items.isEmpty());
    if (!items.isEmpty())
        LevelDetail->setEnabled(true);
}

// Takes a copy of the choices as they stand. The option boxes are not disabled during a run, so a
// click made meanwhile changes the window but not the options already gathered.
TRunOptions TForm1::runOptions() const {
    TRunOptions o;
    o.type = typeVerif_;
    o.detail = nivDetail_;
    o.scopes = scopes();
    o.tree = optionItems[0]->isChecked();
    o.hexa = optionItems[1]->isChecked();
    o.errors = optionItems[2]->isChecked();
    o.fixGhosts = FixGhosts->isChecked();
    o.expert = expertMode_;
    o.debugGhosts = debugGhosts_;
    o.baseDir = baseDir_;
    o.installFolder = installFolder_;
    return o;
}

// Locks the inputs that would change the list or the folder, or start other work. When the run
// ends they are enabled again, except that the repair button goes back to ghostRepairEnabled_,
// which may have changed during the run.
void TForm1::setRunning(bool running) {
    running_ = running;
    for (QWidget* w : {static_cast<QWidget*>(Load), static_cast<QWidget*>(DirectoryEdit1),
                       static_cast<QWidget*>(browse), static_cast<QWidget*>(verifier),
                       static_cast<QWidget*>(ListScenes), static_cast<QWidget*>(GhostCHGBT)})
        w->setEnabled(!running);
    if (!running)
        GhostCHGBT->setEnabled(ghostRepairEnabled_);
}

// Collects the ticked landscapes in list order, then runs the verification and returns when it is
// over. The check of running_ stops a second start from inside the first, as the run can hand
// events on through processEvents.
void TForm1::VerifClick() {
    if (running_)
        return;
    std::vector<std::string> scenes;
    for (int i = 0; i < ListScenes->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* item = ListScenes->topLevelItem(i);
        if (item->checkState(0) == Qt::Checked)
            scenes.push_back(item->data(1, storedNameRole).toByteArray().toStdString());
    }
    // Options and landscape names are gathered before the run starts, so the run does not read
    // them from the widgets.
    const TRunOptions options = runOptions();
    setRunning(true);
    TVerification verification(*services_.checks, report_, state_, *this, *services_.messages,
                               *services_.files, *services_.clock);
    verification.run(options, scenes);
    setRunning(false);
}

// Runs the repair alone, on the report and state that verifications also use. The options are read
// at the click, so changes made since the last verification count.
void TForm1::GhostCHGBTClick() {
    if (running_)
        return;
    const TRunOptions options = runOptions();
    // The work folder object is local to this click and lasts until repairGhosts has returned.
    const TWorkFolder work;
    TCheckRun run{options, report_, state_, *this, *services_.messages, work, *services_.clock};
    services_.checks->repairGhosts(run);
}

// Cleans the report and widens the tab stops of the memo. With an average character width of 7
// pixels, a stop comes every 7 * 80 / 4 = 140 pixels.
void TForm1::EffClick() {
    report_.clean();
    // Tab stops of 80..256 dialog units: about a quarter of the average character width each.
    Memo1->setTabStopDistance(QFontMetricsF(Memo1->font()).averageCharWidth() * 80 / 4);
}

// Without a chosen path nothing is written. A failed save shows the path and, on the next line,
// the reason the report gave.
void TForm1::BitBtn3Click() {
    const auto path = services_.files->saveFile(text(TextId::SaveButton, lang()), "", "");
    if (!path)
        return;
    std::string error;
    if (!report_.save(*path, &error))
        services_.messages->error(text(TextId::SaveFailed, lang(), {*path}) + "\n" + error,
                                  "Pellora");
}

// copy() takes the selection, so the whole text is selected first; it stays selected afterwards.
void TForm1::BitBtn4Click() {
    Memo1->selectAll();
    Memo1->copy();
}

void TForm1::BitBtn6Click() {
    report_.resetTextCounters();
}

void TForm1::BitBtn5Click() {
    report_.resetTreeCounters(optionItems[0]->isChecked());
}

void TForm1::Timer1Timer() {
    statusPanels[3]->setText(q(formatElapsed(startTime_, services_.clock->now())));
}

void TForm1::Timer2Timer() {
    statusPanels[4]->setText(q(formatLongTime(services_.clock->now())));
}

// --- report view

void TForm1::lineAppended(const std::string& line) {
    // The memo's first block stands for the first line, empty ones included.
    if (memoLines_ == 0) {
        Memo1->setPlainText(q(line));
    } else {
        // A separate cursor writes at the end of the document, so the place where the user has
        // clicked in the memo does not decide where the line goes. The new block must come before
        // the text, or the line would join the previous one.
        QTextCursor cursor(Memo1->document());
        cursor.movePosition(QTextCursor::End);
        cursor.insertBlock();
        cursor.insertText(q(line));
    }
    ++memoLines_;
    // Scrolls to the newest line each time, even when the user had scrolled up.
    Memo1->verticalScrollBar()->setValue(Memo1->verticalScrollBar()->maximum());
}

// The count must return to 0 with the text. A cleared memo still has one empty block, and with an
// old count the next line would go below it and leave a blank first line.
void TForm1::linesCleared() {
    Memo1->clear();
    memoLines_ = 0;
}

// Indexes come from the caller, and treeItems_ maps them to rows. A negative parent means a
// top-level row; otherwise the parent must have been added before, as at() throws for an unknown
// index. If two nodes are known and index 4 arrives, the list grows to five and slots 2 and 3 stay
// null until their nodes come.
void TForm1::nodeAdded(int index, int parent, std::string_view caption) {
    QTreeWidgetItem* item =
        parent < 0 ? new QTreeWidgetItem(TreeView1) : new QTreeWidgetItem(treeItems_.at(parent));
    item->setText(0, q(caption));
    item->setToolTip(0, q(caption));
    item->setIcon(0, stateIcon(0));
    if (static_cast<int>(treeItems_.size()) <= index)
        treeItems_.resize(index + 1, nullptr);
    treeItems_[index] = item;
}

void TForm1::nodeImageChanged(int index, int image) {
    treeItems_.at(index)->setIcon(0, stateIcon(image));
}

// The row is hidden, not removed, so its slot and the indexes of the other nodes remain valid.
void TForm1::nodeHidden(int index) {
    treeItems_.at(index)->setHidden(true);
}

// clear() deletes the rows, so the stored pointers are dropped with them; indexes used before have
// no row until nodeAdded is called again.
void TForm1::treeCleared() {
    TreeView1->clear();
    treeItems_.clear();
}

void TForm1::labelChanged(Counter c, Tab tab, int value) {
    counterLabels[tab == Tab::Tree][static_cast<int>(c)]->setText(QString::number(value));
}

// --- what a run needs of the window

void TForm1::processEvents() {
    // Handlers of this window can run inside this call, in the middle of a run, which is why
    // VerifClick and closeEvent look at running_.
    QCoreApplication::processEvents();
}

// Qt stacks override cursors, and each one set needs one restore. Repeated calls with the same
// value are ignored, so the wait cursor is set once and taken back once.
void TForm1::setBusy(bool busy) {
    if (busy == busy_)
        return;
    busy_ = busy;
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TForm1::showPage(Page page) {
    // Indexed by the value of Page, so the order here has to follow that type.
    QWidget* pages[] = {TabSheet1, TabSheet2, TabArbre, TabSheet3};
    QWidget* target = pages[static_cast<int>(page)];
    // The options may have hidden the ghost tab; asking for its page shows it again before it is
    // made current.
    if (page == Page::Ghosts && !ghostTabVisible())
        PageRapport->setTabVisible(ghostTabIndex, true);
    PageRapport->setCurrentWidget(target);
}

void TForm1::showBar(bool visible) {
    BarCount->setVisible(visible);
}

void TForm1::setBar(int percent) {
    BarCount->setValue(percent);
}

void TForm1::startElapsed(const QDateTime& start) {
    startTime_ = start;
    Timer1->start();
}

// The panel is not rewritten here, so it keeps the elapsed time of the last tick.
void TForm1::stopElapsed() {
    startTime_ = services_.clock->now();
    Timer1->stop();
}

void TForm1::ghostListChanged() {
    // With sorting on, a row could move as soon as its text is set. Sorting is off while the rows
    // are filled, and turning it on again at the end sorts them once by the column in use.
    ListGhosts->setSortingEnabled(false);
    ListGhosts->clear();
    for (const TGhost& g : state_.listedGhosts) {
        auto* item = new QTreeWidgetItem(ListGhosts);
        item->setText(0, q(readableText(g.landscape)));
        item->setText(1, q(readableText(g.c3dFile)));
        item->setText(2, QString::number(g.offset));
        item->setText(3, QString::number(g.meshIndex));
        item->setText(4, q(g.textureName));
        item->setText(5, q(g.suffix));
        item->setText(6, q(g.generic));
    }
    ListGhosts->setSortingEnabled(true);
}

// Remembers the wish and applies it at once when nothing runs. During a run the button stays
// disabled, and setRunning(false) applies the remembered value: enabled in mid-run, it becomes
// clickable when the run ends.
void TForm1::enableGhostRepair(bool enabled) {
    ghostRepairEnabled_ = enabled;
    if (!running_)
        GhostCHGBT->setEnabled(enabled);
}

void TForm1::setGhostLabel(const std::string& text) {
    LabelGhosts->setText(q(text));
}

} // namespace checking
