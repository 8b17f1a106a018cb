#pragma once

#include <QAccessible>
#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

// What screen readers would have been told, for the tests of the
// accessibility room and of the form's names.

// An event the bridge would have been given, copied, since Qt's own live on
// the stack of whoever sends them.
struct Announcement {
    QObject *object = nullptr;
    QAccessible::Event type = QAccessible::InvalidEvent;
    int position = -1;
    QString inserted;
    QString removed;
    QAccessible::Role role = QAccessible::NoRole; // of what was shown
};

// Switches Qt's accessibility on and records every event from then on. Qt
// reports changes only while assistive technology is active; the offscreen
// platform never becomes active by itself.
void recordAnnouncements();

// Every event recorded since the last clear().
std::vector<Announcement> &announcements();

// The messages told to screen readers as notifications, in order.
QStringList notifications();

std::vector<Announcement> announcementsOf(const QObject *object, QAccessible::Event type);

// Text changes of a box, of any kind, in order.
std::vector<Announcement> textChangesOf(const QObject *box);
