/*
 * Builds VoiceSet's type information and gives it a Voices collection that is created on demand.
 */
#include "voices/voice_set.hpp"

#include "frame/class_builder.hpp"
#include "resources/zorbel_classes.hpp"

namespace zorbel::voices {

const ClassInfo& VoiceSet::typeInfo() {
    // Voices is exposed through VoicesCollection, not the member, so reading it never yields an
    // empty reference.
    static const ClassInfo info = ClassBuilder<VoiceSet>("VoiceSet", &zorbelIdentity("VoiceSet"))
                                      .stored("key", &VoiceSet::key)
                                      .property("Application", &VoiceSet::Application, &VoiceSet::setApplication)
                                      .property("Voices", &VoiceSet::VoicesCollection, &VoiceSet::setVoices)
                                      .build();
    return info;
}

Ref<Voices> VoiceSet::VoicesCollection() {
    // The collection is created on first read, and that same instance is returned while voices_
    // stays set.
    if (!voices_) voices_ = makeRef<Voices>();
    return voices_;
}

}  // namespace zorbel::voices
