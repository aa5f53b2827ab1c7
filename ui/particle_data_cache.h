// Particle descriptions parsed once: the records by the name the caller
// passes, read through the file utilities on first use. An unreadable file
// gives null and is not remembered, so a later call (after a patch) tries
// again. Installed as the particle systems' description source at launch;
// the director's purge drops it.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/base/object.h"
#include "engine/data/plist.h"
#include "engine/scene/particle_emitter.h"

struct sParticleData : eng::ParticleConfig {};

class CCParticleDataCache : public eng::Object {
public:
    static CCParticleDataCache* sharedCache();
    // Releases the instance; the next `sharedCache` makes a new, empty one.
    static void purgeCacheData();
    // Points every particle system's description reads at this cache.
    static void installAsParticleSource();

    ~CCParticleDataCache() override;

    sParticleData* getDataByName(const std::string& name);
    void insertDataWithName(sParticleData* record, const eng::PlistValue& dictionary);
    void clearDataMap();
    std::size_t count() const { return m_records.size(); }

private:
    std::map<std::string, std::unique_ptr<sParticleData>> m_records;
};
