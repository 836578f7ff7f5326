#include "CPUandRAM.h"

#include <QApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

#include "CAppContext.h"
#include "CMyThread.h"

namespace {

QByteArray ReadProc(const char* path)
{
    QFile file(QString::fromLatin1(path));
    if (!file.open(QIODevice::ReadOnly)) {
        return QByteArray();
    }
    return file.read(64 * 1024);
}

QString BarStyle(const QString& color)
{
    return QStringLiteral("QProgressBar {background-color:transparent;border-radius: 1px;}"
                          "QProgressBar::chunk {background-color: %1;}")
        .arg(color);
}

} // namespace

QColor CPUandRAM::LabelColour()
{
    // Light on the dark skin's panel; on the other skins' light panel the skin's text grey (the tab
    // text's, QPainterColor.ini PTBQFont1).
    const CAppContext* ctx = CAppContext::GetInstance();
    if (ctx->nSkinType == 1)
        return QColor(0xEE, 0xEE, 0xEE);
    return QColor(ctx->nTabFontR, ctx->nTabFontG, ctx->nTabFontB);
}

CPUandRAM::CPUandRAM(QWidget* parent) : QWidget(parent)
{
    const QString skin = CAppContext::GetInstance()->strSkinPath;
    const QString picture = skin + QStringLiteral("/TabImages/menu_background.png");
    m_background.load(picture);
    setWindowFlags(Qt::Window | Qt::Tool | Qt::Popup | Qt::ToolTip | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    BuildForm();
    resize(sizeHint());
    setStyleSheet(QStringLiteral("QDialog{border:none;background-color:transparent;border-image:url(") +
                  picture +
                  QStringLiteral(");}QLabel{border:0px solid ;background-color:transparent;color:%1}")
                      .arg(LabelColour().name()));
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_ShowWithoutActivating);

    // The first reading only sets the CPU baseline: a load measured between two reads a moment apart
    // says nothing (one clock tick of work reads as 100 %).
    TimerUpdate();
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &CPUandRAM::TimerUpdate);
    m_timer->start(1000);

    m_worker = new CMyThread();
    m_worker->SetCallback(&CPUandRAM::MemoryLoop, this);
    m_worker->start(QThread::InheritPriority);
}

CPUandRAM::~CPUandRAM()
{
    Stop();
}

void CPUandRAM::BuildForm()
{
    // CPU and RAM side by side, one line low enough for the title strip beside the indicator, where
    // it covers no control of a page.
    auto* line = new QHBoxLayout(this);
    line->setSpacing(0);
    line->setContentsMargins(8, 2, 8, 2);
    auto makeGauge = [this, line](const QString& name, QProgressBar** bar, QLabel** number) {
        auto* label = new QLabel(name, this);
        label->setContentsMargins(0, 0, 4, 0);
        *bar = new QProgressBar(this);
        (*bar)->setOrientation(Qt::Vertical);
        (*bar)->setMaximumSize(10, 24); // the line fits the light skin's 32-pixel strip
        (*bar)->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
        (*bar)->setTextVisible(false);
        (*bar)->setValue(24);
        *number = new QLabel(QStringLiteral("24"), this);
        (*number)->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // Room for "100%" so that the popup keeps its width as the figures change.
        (*number)->setMinimumWidth((*number)->fontMetrics().horizontalAdvance(QStringLiteral("100%")) + 4);
        line->addWidget(label);
        line->addWidget(*bar);
        line->addWidget(*number);
    };
    makeGauge(QStringLiteral("CPU"), &m_pgbCPU, &m_labncpu);
    line->addSpacing(10);
    makeGauge(QStringLiteral("RAM"), &m_pgbRAM, &m_labnram);
}

void CPUandRAM::Stop()
{
    if (m_timer) {
        m_timer->stop();
    }
    if (m_worker) {
        {
            std::lock_guard<std::mutex> lock(m_stopMutex);
            m_stop = true;
        }
        m_stopWake.notify_all();
        m_worker->wait();
        delete m_worker;
        m_worker = nullptr;
    }
}

int CPUandRAM::MemoryLoop(void* self)
{
    auto* popup = static_cast<CPUandRAM*>(self);
    for (;;) {
        int mb = 0;
        if (!SystemLoad::ParseRssMb(ReadProc("/proc/self/status"), &mb)) {
            mb = 0;
        }
        popup->m_programMb.store(mb);
        std::unique_lock<std::mutex> lock(popup->m_stopMutex);
        if (popup->m_stopWake.wait_for(lock, std::chrono::seconds(1), [popup] { return popup->m_stop; })) {
            return 0;
        }
    }
}

void CPUandRAM::TimerUpdate()
{
    Update(ReadProc("/proc/stat"), ReadProc("/proc/meminfo"), m_programMb.load());
}

void CPUandRAM::Update(const QByteArray& procStat, const QByteArray& meminfo, int programMb)
{
    SystemLoad::CpuTimes now;
    if (SystemLoad::ParseProcStat(procStat, &now)) {
        if (m_haveTimes) {
            m_lastCpu = SystemLoad::CpuLoad(m_times, now, m_lastCpu);
        }
        m_times = now;
        m_haveTimes = true;
    }
    int ram = m_lastRam;
    if (SystemLoad::ParseMemLoad(meminfo, &ram)) {
        m_lastRam = ram;
    }
    m_pgbCPU->setStyleSheet(BarStyle(SystemLoad::CpuColor(m_lastCpu)));
    m_pgbCPU->setValue(m_lastCpu);
    m_labncpu->setText(QString::number(m_lastCpu) + QLatin1Char('%'));
    m_pgbRAM->setStyleSheet(BarStyle(SystemLoad::RamColor(m_lastRam)));
    m_pgbRAM->setValue(m_lastRam);
    m_labnram->setText(QString::number(m_lastRam) + QLatin1Char('%'));

    bool memFull = false;
    bool cpuFull = false;
    SystemLoad::Step(m_counters, programMb, m_lastCpu, &memFull, &cpuFull);
    if (SystemLoad::IsRed(m_lastCpu, m_lastRam)) {
        emit sig_red();
    } else {
        emit sig_normal();
    }
    if (memFull) {
        emit sig_full(true);
    }
    if (cpuFull) {
        emit sig_full(false);
    }
}

void CPUandRAM::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A load warning opens it without the focus (the operator may be typing in a page); a click on
    // the indicator gives it the focus. A press elsewhere closes it either way.
    qApp->installEventFilter(this);
}

void CPUandRAM::hideEvent(QHideEvent* event)
{
    qApp->removeEventFilter(this);
    QWidget::hideEvent(event);
}

bool CPUandRAM::eventFilter(QObject* watched, QEvent* event)
{
    // Presses as the window system delivers them, to a window: the press that opened the popup has
    // reached its window before, and only goes on among that window's widgets.
    if (event->type() == QEvent::MouseButtonPress && watched->isWindowType() &&
        watched != static_cast<QObject*>(windowHandle()) && isVisible() &&
        !frameGeometry().contains(static_cast<QMouseEvent*>(event)->globalPosition().toPoint()))
        hide();
    return QWidget::eventFilter(watched, event);
}

void CPUandRAM::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    hide();
}

void CPUandRAM::paintEvent(QPaintEvent* event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    painter.drawPixmap(rect(), m_background);
}
