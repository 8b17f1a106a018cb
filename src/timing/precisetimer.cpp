#include "timing/precisetimer.h"

// Linux: a timerfd, watched by a QSocketNotifier. Windows: a high-resolution
// waitable timer (Windows 10 1803 and later), watched by a QWinEventNotifier.
// macOS has the same in a dispatch timer source with no leeway, or kqueue's
// EVFILT_TIMER with NOTE_NSECONDS; there, and wherever the system refuses its
// timer, Qt's precise timer stands in.
#if defined(Q_OS_LINUX)
#include <QSocketNotifier>

#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>
#elif defined(Q_OS_WIN)
#include <QWinEventNotifier>

// windows.h as Qt includes it, without the min and max macros.
#include <qt_windows.h>

// Not yet in MinGW-w64 10's headers.
#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif
#endif

PreciseTimer::PreciseTimer(QObject *parent)
    : QObject(parent) {
    fallback.setTimerType(Qt::PreciseTimer);
    connect(&fallback, &QTimer::timeout, this, &PreciseTimer::timeout);
#if defined(Q_OS_LINUX)
    timerFd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (timerFd >= 0 && expiries.open(timerFd, QIODevice::ReadOnly | QIODevice::Unbuffered,
                                      QFileDevice::DontCloseHandle)) {
        expiry = new QSocketNotifier(timerFd, QSocketNotifier::Read, this);
        connect(expiry, &QSocketNotifier::activated, this, &PreciseTimer::expire);
    }
#elif defined(Q_OS_WIN)
    timerHandle = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                         TIMER_ALL_ACCESS);
    if (timerHandle) {
        expiry = new QWinEventNotifier(timerHandle, this);
        connect(expiry, &QWinEventNotifier::activated, this, &PreciseTimer::expire);
    }
#endif
}

PreciseTimer::~PreciseTimer() {
    // The notifier goes before what it watches.
#if defined(Q_OS_LINUX)
    delete expiry;
    expiries.close();
    if (timerFd >= 0)
        ::close(timerFd);
#elif defined(Q_OS_WIN)
    delete expiry;
    if (timerHandle)
        CloseHandle(timerHandle);
#endif
}

void PreciseTimer::setInterval(int msec) {
    intervalMs = qMax(0, msec);
    fallback.setInterval(intervalMs);
    if (active)
        start();
}

void PreciseTimer::start() {
    active = true;
    arm(intervalMs);
}

void PreciseTimer::stop() {
    active = false;
    arm(-1);
}

// Sets the system's timer to expire every msec from now, or stops it for a
// negative msec.
void PreciseTimer::arm(int msec) {
#if defined(Q_OS_LINUX)
    if (expiry) {
        // A zero time would disarm a timerfd; a zero interval expires at once.
        const long ns = msec == 0 ? 1 : long(qMax(0, msec)) * 1000000L;
        const timespec every{ns / 1000000000L, ns % 1000000000L};
        itimerspec setting{};
        if (msec >= 0)
            setting = {every, every};
        // Setting the timer also drops an expiry not yet read.
        ::timerfd_settime(timerFd, 0, &setting, nullptr);
        return;
    }
#elif defined(Q_OS_WIN)
    if (expiry) {
        if (msec < 0) {
            CancelWaitableTimer(timerHandle);
            return;
        }
        // Relative due times are negative, in units of 100 ns.
        LARGE_INTEGER due;
        due.QuadPart = -qint64(qMax(1, msec)) * 10000;
        startedAt.start();
        dueNs = qint64(msec) * 1000000;
        if (SetWaitableTimer(timerHandle, &due, qMax(1, msec), nullptr, nullptr, FALSE))
            return;
        // Refused: from now on Qt's timer serves.
        delete expiry;
        expiry = nullptr;
        CloseHandle(timerHandle);
        timerHandle = nullptr;
    }
#endif
    if (msec < 0)
        fallback.stop();
    else
        fallback.start();
}

void PreciseTimer::expire() {
#if defined(Q_OS_LINUX)
    // The count of expiries since the last read: several missed ones give
    // one timeout, as with QTimer. Nothing to read if the timer was set
    // again since the notifier saw it expire.
    quint64 count = 0;
    if (expiries.read(reinterpret_cast<char *>(&count), sizeof count) != qint64(sizeof count) ||
        count == 0)
        return;
#elif defined(Q_OS_WIN)
    // An expiry reported after the timer was stopped or set again belongs to
    // the old setting: a timeout comes no earlier than half an interval
    // before its time.
    if (!active || startedAt.nsecsElapsed() < dueNs - qint64(intervalMs) * 500000)
        return;
    const qint64 periodNs = qint64(qMax(1, intervalMs)) * 1000000;
    while (dueNs <= startedAt.nsecsElapsed())
        dueNs += periodNs;
#endif
    if (active)
        emit timeout();
}
