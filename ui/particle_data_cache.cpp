/*
 * Hands out particle descriptions from one lazily created instance. The hook given to the emitters
 * looks that instance up on each call, so it keeps working after a purge. A miss reads the file,
 * parses it as a property list and stores the filled record; a hit skips all of that.
 */
#include "ui/particle_data_cache.h"

#include "engine/data/file_access.h"

namespace {
CCParticleDataCache* g_cache = nullptr;
}

CCParticleDataCache* CCParticleDataCache::sharedCache() {
    if (!g_cache) g_cache = new CCParticleDataCache();
    return g_cache;
}

void CCParticleDataCache::purgeCacheData() {
    if (g_cache) g_cache->release();
    g_cache = nullptr;
}

void CCParticleDataCache::installAsParticleSource() {
    eng::ParticleEmitter::setDescriptionSource(
        [](const std::string& file) -> const eng::ParticleConfig* { return sharedCache()->getDataByName(file); });
}

CCParticleDataCache::~CCParticleDataCache() { clearDataMap(); }

sParticleData* CCParticleDataCache::getDataByName(const std::string& name) {
    if (auto it = m_records.find(name); it != m_records.end()) return it->second.get();
    eng::Bytes bytes;
    eng::PlistValue dict;
    if (!eng::FileAccess::shared().readFile(name, "rb", false, bytes) ||
        !eng::PlistValue::parse(bytes.data(), bytes.size(), dict) || !dict.isDict())
        return nullptr;
    auto record = std::make_unique<sParticleData>();
    insertDataWithName(record.get(), dict);
    sParticleData* raw = record.get();
    m_records[name] = std::move(record);
    return raw;
}

void CCParticleDataCache::insertDataWithName(sParticleData* record, const eng::PlistValue& dictionary) {
    if (record) record->readFrom(dictionary);
}

// Destroys the records, so pointers from getDataByName must not be used afterwards.
void CCParticleDataCache::clearDataMap() { m_records.clear(); }
