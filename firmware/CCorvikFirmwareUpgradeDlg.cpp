/*
 * Builds the upgrade window as a view over an UpgradeFlow. The constructor loads the pictures,
 * makes the three picture buttons and the progress bar, and wires their clicks to the flow. Every
 * Changed signal from the flow runs ShowFlow, which copies the button states and progress, starts
 * or stops the two basic timers, and repaints. Timer ticks go back into the flow through
 * timerEvent, so the flow decides what happens and the dialog only shows it. Closing by Escape or
 * by the title bar is refused while the flow says it cannot close.
 */
#include "firmware/CCorvikFirmwareUpgradeDlg.h"

#include "uikit/button/CButtonST.h"
#include "uikit/paint/SkinPaint.h"
#include "uikit/resources/FontMap.h"

#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QTimerEvent>
#include <QVBoxLayout>

namespace firmware {

namespace {

// Picture ids in the picture set; each button takes its normal, disabled and hot pictures from its
// own run of three.
enum PictureId {
    kBackground = 129,
    kOpenNormal = 130, kOpenDisabled = 131, kOpenHot = 132,
    kDownloadNormal = 133, kDownloadDisabled = 134, kDownloadHot = 135,
    kUpgradeNormal = 136, kUpgradeDisabled = 137, kUpgradeHot = 138,
};

// Colour key passed with every button picture to SetBitmaps.
constexpr uint32_t kKey = 0xFF00FF;
const QRect kIntroRect = uikit::RectFromEdges(250, 70, 640, 200);
const QRect kInfoRect = uikit::RectFromEdges(250, 180, 640, 300);
const QRect kStatusRect = uikit::RectFromEdges(250, 305, 640, 400);
const QColor kTextColour(0x1E, 0x2B, 0x45);

}  // namespace

CCorvikFirmwareUpgradeDlg::CCorvikFirmwareUpgradeDlg(UpgradeDevice& device, Options options, QWidget* parent)
    : QDialog(parent),
      flow_(device, std::move(options.flow)),
      pictures_(options.pictureSet),
      chooser_(options.chooser ? std::move(options.chooser) : FileChooser(&ChooseImageFile)),
      font_(uikit::MakeFont(QStringLiteral("Malgun Gothic"), 18, true)),
      noticeFont_(uikit::MakeFont(QStringLiteral("Malgun Gothic"), 14, false)),
      dataNotice_(std::move(options.dataNotice))
{
    setWindowTitle(QStringLiteral("Corvik Upgrade"));
    setFixedSize(kClientWidth, kClientHeight);
    setContextMenuPolicy(Qt::DefaultContextMenu);
    // A null background is allowed (the picture set was not found); paintEvent then fills the
    // window white.
    background_ = pictures_.Bitmap(kBackground);

    // Each button's object name is its flow id, so Button and the ids in UpgradeFlow refer to the
    // same widget.
    open_ = MakeButton(UpgradeFlow::kOpenButton, kOpenNormal, kOpenHot, kOpenDisabled,
                       uikit::RectFromEdges(31, 58, 191, 158), QStringLiteral("Open file"));
    download_ = MakeButton(UpgradeFlow::kDownloadButton, kDownloadNormal, kDownloadHot, kDownloadDisabled,
                           uikit::RectFromEdges(31, 175, 191, 275), QStringLiteral("Download"));
    upgrade_ = MakeButton(UpgradeFlow::kUpgradeButton, kUpgradeNormal, kUpgradeHot, kUpgradeDisabled,
                          uikit::RectFromEdges(31, 304, 191, 382), QStringLiteral("Upgrade"));
    connect(open_, &QAbstractButton::clicked, this, &CCorvikFirmwareUpgradeDlg::OnOpenFirmwareFile);
    // Download and upgrade go straight to the flow; opening goes through OnOpenFirmwareFile
    // because it must first ask the user for a file.
    connect(download_, &QAbstractButton::clicked, &flow_, &UpgradeFlow::DownloadFirmware);
    connect(upgrade_, &QAbstractButton::clicked, &flow_, &UpgradeFlow::StartUpgrade);

    progress_ = new QProgressBar(this);
    progress_->setObjectName(QString::number(kProgressId));
    progress_->setGeometry(240, 350, 400, 30);
    progress_->setTextVisible(false);

    // Connected before Start and preceded by one ShowFlow, so the window shows the initial state
    // and also every change that Start itself makes.
    connect(&flow_, &UpgradeFlow::Changed, this, &CCorvikFirmwareUpgradeDlg::ShowFlow);
    ShowFlow();
    flow_.Start();
}

CCorvikFirmwareUpgradeDlg::~CCorvikFirmwareUpgradeDlg() = default;

uikit::CButtonST* CCorvikFirmwareUpgradeDlg::MakeButton(int id, int normal, int hot, int disabled, const QRect& place,
                                                        const QString& plainCaption)
{
    auto* button = new uikit::CButtonST(this);
    button->setObjectName(QString::number(id));
    button->setGeometry(place);
    // The hot picture serves the pressed slot; the buttons carry no text.
    button->SetBitmaps(pictures_.Bitmap(hot), kKey, pictures_.Bitmap(normal), kKey, {}, 0,
                       pictures_.Bitmap(disabled), kKey);
    button->setFocusPolicy(Qt::NoFocus);
    // Without its pictures (the picture set was not found) a button is a plain panel that says
    // what it does, never an invisible spot on a white window.
    button->SetPlainWhenBare(true);
    // Only a button whose normal picture failed to load gets a caption, so text never covers a
    // loaded picture.
    if (button->SlotBitmap(uikit::CButtonST::kSlotNormal).isNull())
        button->SetCaption(plainCaption, nullptr, 0, 0, 0, 0, 0, 0);
    return button;
}

// Unknown ids give null; ShowFlow only asks for the three known ids, so it never sees null.
uikit::CButtonST* CCorvikFirmwareUpgradeDlg::Button(int id) const
{
    switch (id) {
    case UpgradeFlow::kOpenButton: return open_;
    case UpgradeFlow::kDownloadButton: return download_;
    case UpgradeFlow::kUpgradeButton: return upgrade_;
    default: return nullptr;
    }
}

QString CCorvikFirmwareUpgradeDlg::ChooseImageFile(QWidget* parent, const QString& folder)
{
    QFileDialog dialog(parent);
    // An empty folder leaves the dialog in its default directory.
    if (!folder.isEmpty())
        dialog.setDirectory(folder);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDefaultSuffix(QStringLiteral("bin"));
    dialog.setNameFilters({QStringLiteral("MyType Files (*.bin)"), QStringLiteral("All Files (*)")});
    // Cancel, or an accept with no file selected, gives an empty path.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().front();
}

void CCorvikFirmwareUpgradeDlg::OnOpenFirmwareFile()
{
    // Drops a click the flow no longer allows, whatever the button's enabled state was when it was
    // pressed.
    if (!flow_.Enabled(UpgradeFlow::kOpenButton))
        return;
    flow_.OpenFirmwareFile(chooser_(this, flow_.DownloadFolder()));
}

void CCorvikFirmwareUpgradeDlg::ShowFlow()
{
    for (int id : {UpgradeFlow::kOpenButton, UpgradeFlow::kDownloadButton, UpgradeFlow::kUpgradeButton})
        Button(id)->setEnabled(flow_.Enabled(id));
    progress_->setRange(0, flow_.ProgressMaximum());
    progress_->setValue(flow_.ProgressValue());
    // A timer is started or stopped only when its state changes, because starting an active
    // QBasicTimer restarts it and would push the next tick back on every Changed signal.
    if (flow_.TimerRunning() && !timer11_.isActive())
        timer11_.start(UpgradeFlow::kTickMs, this);
    else if (!flow_.TimerRunning() && timer11_.isActive())
        timer11_.stop();
    // The logger-look timer follows the same rule, driven by WaitingForLogger instead of
    // TimerRunning.
    if (flow_.WaitingForLogger() && !lookTimer_.isActive())
        lookTimer_.start(UpgradeFlow::kLoggerLookMs, this);
    else if (!flow_.WaitingForLogger() && lookTimer_.isActive())
        lookTimer_.stop();
    update();
}

void CCorvikFirmwareUpgradeDlg::timerEvent(QTimerEvent* event)
{
    // Events from any other timer go to QDialog so its own timers keep working.
    if (event->timerId() == timer11_.timerId())
        flow_.Tick();
    else if (event->timerId() == lookTimer_.timerId())
        flow_.LookForLogger();
    else
        QDialog::timerEvent(event);
}

void CCorvikFirmwareUpgradeDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!background_.isNull())
        painter.drawPixmap(0, 0, background_, 0, 0, kClientWidth, kClientHeight);
    else
        painter.fillRect(rect(), Qt::white);
    painter.setPen(kTextColour);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;
    // The notice takes the space of the intro and info texts together, and the early return also
    // leaves out the status text.
    if (!dataNotice_.isEmpty()) {
        painter.setFont(noticeFont_);
        painter.drawText(kIntroRect.united(kInfoRect), flags, dataNotice_);
        return;
    }
    painter.setFont(font_);
    painter.drawText(kIntroRect, flags, flow_.IntroText());
    painter.drawText(kInfoRect, flags, flow_.InfoText());
    painter.drawText(kStatusRect, flags, flow_.StatusText());
}

void CCorvikFirmwareUpgradeDlg::reject()
{
    // Leaving in the middle of a write would leave the logger with half an image.
    if (!flow_.CanClose())
        return;
    QDialog::reject();
}

void CCorvikFirmwareUpgradeDlg::closeEvent(QCloseEvent* event)
{
    // Closing from the title bar comes here rather than through reject, so it needs the same
    // check.
    if (!flow_.CanClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void CCorvikFirmwareUpgradeDlg::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    menu.addSeparator();
    QAction* about = menu.addAction(QStringLiteral("&About CorvikFirmwareUpgrade..."));
    if (menu.exec(event->globalPos()) == about)
        ShowAbout();
}

QDialog* CCorvikFirmwareUpgradeDlg::ShowAbout()
{
    // Made on first use and kept, so later requests reuse the same box; open shows it without
    // blocking the caller.
    if (!about_) {
        about_ = std::make_unique<QDialog>(this);
        about_->setWindowTitle(QStringLiteral("About CorvikFirmwareUpgrade"));
        auto* layout = new QVBoxLayout(about_.get());
        layout->addWidget(new QLabel(QStringLiteral("CorvikFirmwareUpgrade, Version 1.0"), about_.get()));
        auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, about_.get());
        connect(buttons, &QDialogButtonBox::accepted, about_.get(), &QDialog::accept);
        layout->addWidget(buttons);
    }
    about_->open();
    return about_.get();
}

}  // namespace firmware
