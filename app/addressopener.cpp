#include "addressopener.h"

#include <QDesktopServices>
#include <QUrl>

namespace AddressOpener {

namespace {

QUrl parse(const QString& address) {
    return QUrl(address.trimmed(), QUrl::StrictMode);
}

bool isWeb(const QUrl& url) {
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) &&
           !url.host().isEmpty() && url.userInfo().isEmpty() &&
           !url.authority(QUrl::FullyEncoded).contains(QLatin1Char('@'));
}

bool isMail(const QUrl& url) {
    return url.isValid() && url.scheme().toLower() == QLatin1String("mailto") &&
           !url.path().isEmpty() && !url.hasQuery() && !url.hasFragment();
}

}  // namespace

bool isWebAddress(const QString& address) {
    return isWeb(parse(address));
}

bool isMailAddress(const QString& address) {
    return isMail(parse(address));
}

void openWeb(const QString& address) {
    const QUrl url = parse(address);
    if (isWeb(url)) QDesktopServices::openUrl(url);
}

void openMail(const QString& address) {
    const QUrl url = parse(address);
    if (isMail(url)) QDesktopServices::openUrl(url);
}

}  // namespace AddressOpener
