// Skeleton files (".sdp", UTF-8 XML under "SkeletonParts") and the cache
// that loads each one once.
//
// Reading parses the text twice: a counting pass sizes each node's tracks,
// then the filling pass builds the model. Counts from the first pass are
// hints only; surplus elements in the second never index past anything.
// Numbers are read and written in the C locale whatever the process locale
// is. Image names and extra texture units must be contained relative paths;
// others are dropped with a log line. Writing goes only under the writable
// folder. Main thread only.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/base/object.h"
#include "ui/skeleton/key_frame_data.h"

namespace resxml {
using Attributes = std::map<std::string, std::string>;
}

class SkeletonDataPreParser : public eng::Object {
public:
    // Counts nodes and, per node position, key frames and skin frames;
    // false when the text is not well formed.
    bool parse(const unsigned char* data, std::size_t size);
    std::size_t NodeCount() const { return m_nodeCount; }
    // 0 past the end or for a section that did not occur.
    std::size_t KeyFrameCount(std::size_t node) const { return node < m_keyFrames.size() ? m_keyFrames[node] : 0; }
    std::size_t SkinFrameCount(std::size_t node) const { return node < m_skinFrames.size() ? m_skinFrames[node] : 0; }

    void startElement(const std::string& name);
    void endElement(const std::string& name);

private:
    enum class Section { NONE, ACTION, SKIN };
    std::size_t m_nodeCount = 0;
    std::vector<std::size_t> m_keyFrames;
    std::vector<std::size_t> m_skinFrames;
    Section m_section = Section::NONE;
    std::size_t m_index = 0;
};

class CSkeletonDataSerializerImpl : public eng::Object {
public:
    static CSkeletonDataSerializerImpl* sharedSkeletonDataSerializerImpl();
    static void purgeSharedImpl();

    // Fills `skeleton` from the file. True for a missing or empty file (the
    // skeleton stays empty), false when the text cannot be parsed or reading
    // fails; `LastReadFailed` tells whether the file gave nothing usable.
    bool ReadSkeletonParts(CSkeletonKeyFrameData* skeleton, const std::string& path, const std::string& skin);
    // The same from text in memory.
    bool ReadSkeletonText(CSkeletonKeyFrameData* skeleton, const unsigned char* data, std::size_t size,
                          const std::string& skin);
    bool LastReadFailed() const { return m_readFailed; }

    // 1 on success, 0 for a null skeleton, an empty or refused path, or a
    // document that could not be made or saved.
    int WriteSkeletonParts(CSkeletonKeyFrameData* skeleton, const std::string& skin, const std::string& path);
    int WriteSkeletonTree(CSkeletonKeyFrameData* skeleton, const std::string& path);
    int WriteSkeletonAction(CSkeletonKeyFrameData* skeleton, const std::string& path);
    int WriteSkeletonSkin(CSkeletonKeyFrameData* skeleton, const std::string& skin, const std::string& path);
    int WriteSkeletonExtra(CSkeletonKeyFrameData* skeleton, const std::string& path);
    // The whole file as text (what WriteSkeletonParts saves).
    std::string WriteSkeletonPartsText(CSkeletonKeyFrameData* skeleton, const std::string& skin);

    // The bare file name cut before the first `extension`; empty when the
    // extension does not occur.
    static std::string GetNameFromPath(const std::string& path, const std::string& extension);
    // 0 for null, else decimal (C locale).
    static int StrToInt(const char* text);
    static float StrToFloat(const char* text);
    // Where a write to `path` goes: inside the writable folder, or empty
    // when the path leaves it.
    static std::string WritablePath(const std::string& path);

    void startElement(const std::string& name, const resxml::Attributes& attributes);

private:
    CSpriteKeyFrameData* nodeWithTag(const resxml::Attributes& a);

    eng::Ref<SkeletonDataPreParser> m_pre;
    CSkeletonKeyFrameData* m_skeleton = nullptr;
    CSpriteKeyFrameData* m_current = nullptr;
    bool m_inAction = false;
    std::string m_skin;
    bool m_readFailed = false;
};

class CSkeletonDataCache : public eng::Object {
public:
    static CSkeletonDataCache* sharedSkeletonDataCache();
    static void purgeSharedCache();
    // The cache when it exists, else null (nothing is made).
    static CSkeletonDataCache* existingCache();
    void Init() {}

    // The skeleton of the file, read on first use, named after the file
    // without folders and extension (also written to `nameOut`). Null for a
    // path without ".sdp". A file that cannot be read or parsed gives an
    // empty skeleton that is not kept, so a later patch can supply it.
    CSkeletonKeyFrameData* LoadSkeletonParts(const std::string& path, std::string* nameOut = nullptr);
    CSkeletonKeyFrameData* GetSkeletonData(const std::string& name) const;
    CSkeletonKeyFrameData* CreateSkeletonData(const std::string& name);
    void RemoveSketetonData(const std::string& name);
    void RemoveAllSketetonData();
    // Drops the sprite frames of skeletons held by nothing but the cache.
    void ClearUnusedRes();
    std::size_t Count() const { return m_skeletons.size(); }

    int SaveSkeletonTree(const std::string& name, const std::string& path);
    int SaveSkeletonAction(const std::string& name, const std::string& path);
    int SaveSkeletonExtra(const std::string& name, const std::string& path);
    int SaveSkeletonSkin(const std::string& name, const std::string& path);
    int SaveSkeletonParts(const std::string& name, const std::string& path);

private:
    std::map<std::string, eng::Ref<CSkeletonKeyFrameData>> m_skeletons;
};
