/*
 * Puts a handler of its own in the way of Qt's accessibility events and keeps a plain copy of each
 * in one list for the whole process. recordAnnouncements() has to run first, once the
 * QGuiApplication exists, or the list stays empty. The query functions then filter that list in
 * order of arrival and hand out copies.
 */
#include "announcements.h"

#include <private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {

void recordAnnouncement(QAccessibleEvent *event) {
    Announcement seen;
    seen.object = event->object();
    seen.type = event->type();
    // The event's type decides which cast is valid. Events other than these three keep position at
    // -1.
    if (event->type() == QAccessible::TextInserted) {
        const auto *insert = static_cast<QAccessibleTextInsertEvent *>(event);
        seen.position = insert->changePosition();
        seen.inserted = insert->textInserted();
    } else if (event->type() == QAccessible::TextRemoved) {
        const auto *removal = static_cast<QAccessibleTextRemoveEvent *>(event);
        seen.position = removal->changePosition();
        seen.removed = removal->textRemoved();
    } else if (event->type() == QAccessible::TextUpdated) {
        const auto *update = static_cast<QAccessibleTextUpdateEvent *>(event);
        seen.position = update->changePosition();
        seen.inserted = update->textInserted();
        seen.removed = update->textRemoved();
    }
    // Role and name are read while the event is being delivered, since the interface may be gone
    // later. The name goes into inserted, where notifications() picks it up.
    if (event->type() == QAccessible::ObjectShow) {
        seen.role = event->accessibleInterface()->role();
        seen.inserted = event->accessibleInterface()->text(QAccessible::Name);
    }
    announcements().push_back(seen);
}

} // namespace

void recordAnnouncements() {
    QGuiApplicationPrivate::platformIntegration()->accessibility()->setActive(true);
    QAccessible::installUpdateHandler(&recordAnnouncement);
}

std::vector<Announcement> &announcements() {
    static std::vector<Announcement> seen;
    return seen;
}

QStringList notifications() {
    QStringList told;
    for (const Announcement &seen : announcements()) {
        if (seen.type == QAccessible::ObjectShow && seen.role == QAccessible::Notification)
            told << seen.inserted;
    }
    return told;
}

std::vector<Announcement> announcementsOf(const QObject *object, QAccessible::Event type) {
    std::vector<Announcement> found;
    for (const Announcement &seen : announcements()) {
        // The recorded pointer is compared but not followed, so its object may have been destroyed
        // since.
        if (seen.object == object && seen.type == type)
            found.push_back(seen);
    }
    return found;
}

std::vector<Announcement> textChangesOf(const QObject *box) {
    std::vector<Announcement> found;
    for (const Announcement &seen : announcements()) {
        if (seen.object == box &&
            (seen.type == QAccessible::TextInserted || seen.type == QAccessible::TextRemoved ||
             seen.type == QAccessible::TextUpdated))
            found.push_back(seen);
    }
    return found;
}
