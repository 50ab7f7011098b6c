#pragma once

#include <QString>

// Hands a web or e-mail address to the desktop's opener; the outcome is not reported.
// Only http, https and mailto addresses are handed on: an address that arrives from the
// advertisement server must not be able to open local files or programs.
namespace AddressOpener {
bool isOpenable(const QString& address);
void open(const QString& address);
}  // namespace AddressOpener
