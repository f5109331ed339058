#pragma once
// The public enumerations of the mixer classes (line flags, component types, target media
// types, control classes, flags and types) and the class of a control type.

#include <cstdint>

#include "frame/typeinfo.hpp"

namespace zorbel::mixer {

inline constexpr int32_t mccCustom = 0;

const EnumInfo& mixerLineFlagsInfo();
const EnumInfo& mixerComponentTypesInfo();
const EnumInfo& targetMediaTypesInfo();
const EnumInfo& mixerControlClassesInfo();
const EnumInfo& mixerControlFlagsInfo();
const EnumInfo& mixerControlTypesInfo();

// The class of the MixerControlTypes member equal to `controlType`; mccCustom for every value
// that is no member (the class comes from the exact value, not from its bits).
int32_t controlClassOf(int32_t controlType);

}  // namespace zorbel::mixer
