/*
 * Builds VoiceUser's type information, with Skip as a stored field, and supplies a VoiceSets
 * collection that is created on first read.
 */
#include "voices/voice_user.hpp"

#include "frame/class_builder.hpp"
#include "resources/zorbel_classes.hpp"

namespace zorbel::voices {

const ClassInfo& VoiceUser::typeInfo() {
    // VoiceSets is read through VoiceSetsCollection, so script reads go through the lazy creation
    // below.
    static const ClassInfo info = ClassBuilder<VoiceUser>("VoiceUser", &zorbelIdentity("VoiceUser"))
                                      .stored("Skip", &VoiceUser::Skip)
                                      .property("SetLocation", &VoiceUser::SetLocation, &VoiceUser::setSetLocation)
                                      .property("UserName", &VoiceUser::UserName, &VoiceUser::setUserName)
                                      .property("VoiceSets", &VoiceUser::VoiceSetsCollection, &VoiceUser::setVoiceSets)
                                      .build();
    return info;
}

Ref<VoiceSets> VoiceUser::VoiceSetsCollection() {
    // An empty voiceSets_ is replaced by a new collection, and later reads share that instance.
    if (!voiceSets_) voiceSets_ = makeRef<VoiceSets>();
    return voiceSets_;
}

}  // namespace zorbel::voices
