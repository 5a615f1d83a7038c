#include "app/Unit1.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QProgressBar>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "app/AppTitle.h"
#include "app/BarDateCombo.h"
#include "app/BarEditItem.h"
#include "app/BarSpinEdit.h"
#include "app/ErrorBox.h"
#include "app/EventPump.h"
#include "app/Pictures.h"
#include "app/ResultGrid.h"
#include "app/StatusTextPanel.h"
#include "app/TaskbarProgress.h"
#include "app/ThumbnailView.h"
#include "app/WindowFont.h"
#include "measure/KveltColors.h"
#include "measure/KveltImage.h"
#include "measure/KveltMean.h"
#include "measure/KveltTrace2.h"
#include "platform/Progress.h"

TForm1* Form1 = nullptr;

namespace {

// A large toolbar button: 32 x 32 picture, caption under it, hint as tooltip
// only (see TForm1::event).
QAction* LargeButton(const QString& caption, const QString& hint, const QIcon& picture,
                     QObject* owner) {
  auto* button = new QAction(picture, caption, owner);
  // Without this the button would show the caption without its "...".
  button->setIconText(caption);
  button->setToolTip(hint);
  return button;
}

QToolBar* FixedToolBar(QWidget* owner) {
  auto* toolbar = new QToolBar(owner);
  toolbar->setMovable(false);
  toolbar->setFloatable(false);
  toolbar->setAllowedAreas(Qt::TopToolBarArea);
  toolbar->setContextMenuPolicy(Qt::PreventContextMenu);
  toolbar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
  toolbar->setIconSize(QSize(32, 32));
  toolbar->setFixedHeight(56);
  return toolbar;
}

}  // namespace

TForm1::TForm1(QWidget* parent)
    : QMainWindow(parent),
      cxPageControl1(new QTabWidget(this)),
      cxTabSheet1(new QWidget(this)),
      cxTabSheet2(new QWidget(this)),
      cxTabSheet3(new QWidget(this)),
      dxBarManager1Bar2(FixedToolBar(this)),
      dxBarManager1Bar3(FixedToolBar(this)),
      dxBarManager1Bar4(FixedToolBar(this)),
      BtnOpen(LargeButton(QStringLiteral("Открыть 1 пробу..."),
                          QStringLiteral("Открыть файлы изображений первой пробы образца"),
                          FolderPicture(), this)),
      BtnOpen2(LargeButton(QStringLiteral("Открыть 2 пробу..."),
                           QStringLiteral("Открыть файлы изображений второй пробы образца"),
                           FolderPicture(), this)),
      BtnOpen3(LargeButton(QStringLiteral("Открыть 3 пробу..."),
                           QStringLiteral("Открыть файлы изображений третьей пробы образца"),
                           FolderPicture(), this)),
      BtnSave(LargeButton(QStringLiteral("Сохранить..."),
                          QStringLiteral("Сохранить таблицу результатов"), DiskettePicture(),
                          this)),
      BtnNum(new TBarSpinEdit(QStringLiteral("Номер"), QStringLiteral("Номер"), 60, this)),
      BtnPost(
          new TBarEditItem(QStringLiteral("Поставщик"), QStringLiteral("Поставщик"), 100, this)),
      BtnDate(new TBarDateCombo(QStringLiteral("Дата"), QStringLiteral("Дата"), 80, this)),
      Grid1(new TResultGrid(this)),
      Grid2(new TResultGrid(this)),
      Grid3(new TResultGrid(this)),
      Thumbs(new TThumbnailView(this)),
      Thumbs2(new TThumbnailView(this)),
      Thumbs3(new TThumbnailView(this)),
      StatusBar1(new QStatusBar(this)),
      ProgressBar1(new QProgressBar(this)),
      StatusBar1Panel1(new TStatusTextPanel(this)),
      dxTaskbarProgress1(new TTaskbarProgress(this)) {
  Form1 = this;
  setWindowTitle(kAppTitle);
  setFont(WindowFont());
  BtnNum->SetValue(1);

  BuildSheet(cxTabSheet1, dxBarManager1Bar2, BtnOpen, Grid1, Thumbs);
  BuildSheet(cxTabSheet2, dxBarManager1Bar3, BtnOpen2, Grid2, Thumbs2);
  BuildSheet(cxTabSheet3, dxBarManager1Bar4, BtnOpen3, Grid3, Thumbs3);
  cxPageControl1->setIconSize(QSize(16, 16));
  cxPageControl1->addTab(cxTabSheet1, DigitPicture(1), QStringLiteral("Первая проба   "));
  cxPageControl1->addTab(cxTabSheet2, DigitPicture(2), QStringLiteral("Вторая проба   "));
  cxPageControl1->addTab(cxTabSheet3, DigitPicture(3), QStringLiteral("Третья проба   "));
  cxPageControl1->setCurrentWidget(cxTabSheet1);

  auto* client = new QWidget(this);
  auto* clientLayout = new QVBoxLayout(client);
  clientLayout->setContentsMargins(4, 4, 4, 4);
  clientLayout->addWidget(cxPageControl1);
  setCentralWidget(client);
  BuildStatusBar();
  resize(792, 566);

  connect(BtnOpen, &QAction::triggered, this, &TForm1::Button7Click);
  connect(BtnOpen2, &QAction::triggered, this, &TForm1::BtnOpen2Click);
  connect(BtnOpen3, &QAction::triggered, this, &TForm1::BtnOpen3Click);
  connect(BtnSave, &QAction::triggered, this, [this] { RunGuarded([this] { BitBtn2Click(); }); });
  FormCreate();
}

TForm1::~TForm1() {
  if (Form1 != this) return;
  Form1 = nullptr;
  // The library must not call back into a window that is gone.
  KveltMean::OnProgress = nullptr;
  KveltImage::OnProgress = nullptr;
  KveltColors::OnProgress = nullptr;
  KveltTrace2::OnProgress = nullptr;
  platform::KeepAnsweringHook = nullptr;
}

void TForm1::BuildSheet(QWidget* sheet, QToolBar* toolbar, QAction* openButton, TResultGrid* grid,
                        TThumbnailView* view) {
  toolbar->addAction(openButton);
  toolbar->addSeparator();
  toolbar->addAction(BtnSave);
  toolbar->addAction(BtnNum);
  toolbar->addAction(BtnPost);
  toolbar->addAction(BtnDate);

  grid->setFixedWidth(217);
  // The header too shows the window's font: QHeaderView takes the platform
  // theme's header font over its parent's.
  grid->horizontalHeader()->setFont(WindowFont());
  auto* results = new QHBoxLayout;
  results->setContentsMargins(0, 0, 0, 0);
  results->setSpacing(0);
  results->addWidget(grid);
  results->addWidget(view, 1);

  auto* layout = new QVBoxLayout(sheet);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(toolbar);
  layout->addLayout(results, 1);
}

void TForm1::BuildStatusBar() {
  QFont barFont = WindowFont();
  barFont.setPointSize(7);
  ProgressBar1->setFont(barFont);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setValue(0);
  ProgressBar1->setTextVisible(true);
  ProgressBar1->setFormat(QStringLiteral("%p%"));
  ProgressBar1->setAlignment(Qt::AlignCenter);
  ProgressBar1->setFixedWidth(200);
  connect(ProgressBar1, &QProgressBar::valueChanged, dxTaskbarProgress1,
          &TTaskbarProgress::SetProgress);

  StatusBar1->setFixedHeight(20);
  StatusBar1->addWidget(ProgressBar1);
  StatusBar1->addWidget(StatusBar1Panel1, 1);
  setStatusBar(StatusBar1);
}

void TForm1::FormCreate() {
  const auto progress = [this](int32_t per) { LoaderProgress(per); };
  KveltMean::OnProgress = progress;
  KveltImage::OnProgress = progress;
  KveltColors::OnProgress = progress;
  KveltTrace2::OnProgress = progress;
  // Steps that report nothing for a while (a palette's median cut) still let
  // the window answer.
  platform::KeepAnsweringHook = [] { BatchPump().Pump(); };
  // The thumbnail views never enlarge small pictures and scale large ones
  // down bicubically by construction, and Qt paints every widget through a back
  // buffer, so the views and grids need no further settings here.
}

void TForm1::LoaderProgress(int32_t per) {
  // QProgressBar ignores values outside its range instead of clamping them;
  // an unchanged value causes no repaint.
  SetProgressValue(std::clamp(per, 0, 100));
  BatchPump().Pump();
}

void TForm1::LoaderFinishWork() {
  SetProgressValue(0);
}

void TForm1::SetProgressValue(int value) {
  if (ProgressBar1->value() == value) return;
  // With updates off the bar skips its immediate repaint; turning them on
  // again asks for the repaint at the next pump.
  ProgressBar1->setUpdatesEnabled(false);
  ProgressBar1->setValue(value);
  ProgressBar1->setUpdatesEnabled(true);
}

void TForm1::SetBusy(bool busy) {
  busy_ = busy;
  if (busy_ || !closePending_) return;
  closePending_ = false;
  // Close from the event loop, after the batch's own clean-up has returned.
  QMetaObject::invokeMethod(
      this, [this] { close(); }, Qt::QueuedConnection);
}

bool TForm1::event(QEvent* event) {
  // Hovered buttons and items send status tips, empty ones too, up to the
  // window; QMainWindow would show them in the status bar, hiding the
  // progress bar and the status text. The hints are tooltips only.
  if (event->type() == QEvent::StatusTip) return true;
  return QMainWindow::event(event);
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (busy_) {
    closePending_ = true;
    event->ignore();
    return;
  }
  QMainWindow::closeEvent(event);
}

void ShowStatus(const QString& StatusText) {
  if (Form1 != nullptr) Form1->StatusBar1Panel1->SetText(StatusText);
  BatchPump().Pump();
}
