/*
 * Picks the text that says why start-up could not take the sensor catalogue. An unread XML file is
 * checked first. A device that would not open is then told apart by its link failure. After that
 * come the catalogue's version, its firmware and any other result.
 */
#include "logger/shell/core/ShellTexts.h"

#include "devicelink/catalogue/SensorCatalogue.h"
#include "devicelink/link/LinkOpenFailure.h"

namespace shell {

int CatalogueFailureTextId(int xmlLoaded, int32_t catalogueResult, int openFailure)
{
    if (xmlLoaded != 1)
        return kTextCatalogueUnreadable;
    switch (catalogueResult) {
    case devicelink::kCatalogueDeviceNotOpen:
        switch (devicelink::LinkOpenFailure(openFailure)) {
        case devicelink::LinkOpenFailure::InUse:
            return kTextLoggerInUse;
        case devicelink::LinkOpenFailure::NoPermission:
            return kTextLoggerNoPermission;
        case devicelink::LinkOpenFailure::StreamSetup:
            return kTextLoggerStreamSetup;
        // Any other open failure, zero included, reads as no logger found.
        default:
            return kTextNoLogger;
        }
    case devicelink::kCatalogueVersionTooOld:
        return kTextCatalogueTooOld;
    case devicelink::kCatalogueFirmwareTooOld:
        return kTextFirmwareTooOld;
    default:
        return kTextCatalogueDamaged;
    }
}

}  // namespace shell
