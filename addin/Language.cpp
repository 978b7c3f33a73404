/*
 * Serves language-module strings through one process-wide module held behind a mutex: the first
 * LanguageText call loads it from the data folder, and ReleaseLanguageModule drops it, after which
 * a later call loads it again.
 */
#include "addin/Language.h"

#include "addin/device/CorvikApi.h"
#include "uikit/resources/ResourceModule.h"

#include <QString>

#include <memory>
#include <mutex>

namespace addin {

namespace {

constexpr int kMaxLabelChars = 256;
constexpr int kUnpluggedText = 3111;
constexpr int kNothingMoreText = 3112;

struct Module {
    std::mutex mutex;
    std::unique_ptr<uikit::ResourceModule> module;
};

Module& TheModule()
{
    static Module m;
    return m;
}

}  // namespace

std::u16string LanguageText(int id)
{
    Module& m = TheModule();
    std::lock_guard lock(m.mutex);
    if (!m.module)
        m.module = std::make_unique<uikit::ResourceModule>(QString::fromStdString(device::DataFile(uikit::kLanguageModuleName)));
    // Each text is capped at 256 characters and copied out as UTF-16 code units.
    const QString text = m.module->String(id, kMaxLabelChars);
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), size_t(text.size()));
}

std::u16string SensorUnpluggedText(int channel)
{
    // Channel 0 gives 'A', channel 2 gives 'C'.
    return LanguageText(kUnpluggedText) + u" " + char16_t(u'A' + channel) + u". " + LanguageText(kNothingMoreText);
}

void ReleaseLanguageModule()
{
    Module& m = TheModule();
    std::lock_guard lock(m.mutex);
    m.module.reset();
}

}  // namespace addin
