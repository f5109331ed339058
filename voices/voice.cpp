/*
 * Builds the type information for Voice: a stored key, four parameterless methods with German help
 * texts, and three properties, each read through its getter and written through its paired setter.
 */
#include "voices/voice.hpp"

#include "frame/class_builder.hpp"
#include "resources/zorbel_classes.hpp"

namespace zorbel::voices {

const ClassInfo& Voice::typeInfo() {
    // The function-local static is built on the first call, and later calls return the same
    // object.
    static const ClassInfo info =
        ClassBuilder<Voice>("Voice", &zorbelIdentity("Voice"))
            .stored("key", &Voice::key)
            .method("RecordSave", &Voice::RecordSave, {}, "Speichert die neu aufgenommene temporäre Stimme endgültig")
            .method("RecordPlay", &Voice::RecordPlay, {}, "Spielt die neu aufgenommene temporäre Stimme ab")
            .method("Record", &Voice::Record, {}, "Nimmt eine neue Stimme temporär auf")
            .method("Play", &Voice::Play, {}, "Spielt die Stimme ab")
            .property("Filename", &Voice::Filename, &Voice::setFilename)
            .property("Description", &Voice::Description, &Voice::setDescription)
            .property("Caption", &Voice::Caption, &Voice::setCaption)
            .build();
    return info;
}

}  // namespace zorbel::voices
