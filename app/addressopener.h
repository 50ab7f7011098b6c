#pragma once

#include <QString>

// Hands a web or e-mail address to the desktop's opener; the outcome is not reported.
// Addresses arrive from the advertisement server and the settings file, so only two forms are
// handed on: a web address (http or https, with no user name or password before the host: the
// strip shows the start of the address, and "https://bank.example:x@evil.example/" would go to
// evil.example) and a bare e-mail address (mailto, with no query: "?attach=" would ask the mail
// program to attach a local file). Nothing else can open local files or programs.
namespace AddressOpener {
bool isWebAddress(const QString& address);
bool isMailAddress(const QString& address);
void openWeb(const QString& address);
void openMail(const QString& address);
}  // namespace AddressOpener
