// SPDX-License-Identifier: GPL-3.0-or-later
// pegulon-notify TITLE TEXT: one desktop notification through the session's
// notification service (org.freedesktop.Notifications). Exit status 0 only
// once the service answered with the notification's id: then, and only
// then, pegulon --erinnern counts it as sent.
#include <systemd/sd-bus.h>

#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr int ReplyTimeoutMicroseconds = 25 * 1000 * 1000;

int Refuse(const char* what, int error, const sd_bus_error* busError = nullptr)
{
  const char* reason = busError && sd_bus_error_is_set(busError) ? busError->message : std::strerror(-error);
  std::fprintf(stderr, "pegulon-notify: %s: %s\n", what, reason ? reason : "unbekannter Fehler");
  return 1;
}

} // namespace

int main(int argc, char* argv[])
{
  if (argc != 3) {
    std::fprintf(stderr, "Aufruf: pegulon-notify TITEL TEXT\n");
    return 2;
  }
  sd_bus* bus = nullptr;
  if (const int error = sd_bus_open_user(&bus); error < 0)
    return Refuse("keine D-Bus-Sitzung", error);
  sd_bus_message* call = nullptr;
  sd_bus_message* reply = nullptr;
  sd_bus_error busError = SD_BUS_ERROR_NULL;
  int status = 1;
  // Notify(app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout)
  int error =
      sd_bus_message_new_method_call(bus, &call, "org.freedesktop.Notifications", "/org/freedesktop/Notifications",
                                     "org.freedesktop.Notifications", "Notify");
  if (error >= 0)
    error = sd_bus_message_append(call, "susss", "Pegulon", 0u, "de.pegulon.Pegulon", argv[1], argv[2]);
  if (error >= 0)
    error = sd_bus_message_append(call, "as", 0);
  // The desktop file names the program where the service shows it.
  if (error >= 0)
    error = sd_bus_message_append(call, "a{sv}", 1, "desktop-entry", "s", "de.pegulon.Pegulon");
  if (error >= 0)
    error = sd_bus_message_append(call, "i", -1);
  if (error < 0) {
    status = Refuse("die Nachricht ließ sich nicht bilden", error);
  } else if ((error = sd_bus_call(bus, call, ReplyTimeoutMicroseconds, &busError, &reply)) < 0) {
    status = Refuse("der Benachrichtigungsdienst nahm sie nicht an", error, &busError);
  } else {
    std::uint32_t id = 0;
    if ((error = sd_bus_message_read(reply, "u", &id)) < 0)
      status = Refuse("die Antwort des Benachrichtigungsdienstes ist unlesbar", error);
    else
      status = 0;
  }
  sd_bus_error_free(&busError);
  sd_bus_message_unref(reply);
  sd_bus_message_unref(call);
  sd_bus_flush_close_unref(bus);
  return status;
}
