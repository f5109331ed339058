/*
 * Names the error numbers that the command handlers and devices return. Every nonzero constant
 * here has an entry in the text table of mciErrorText.
 */
#pragma once
// The classic media control error numbers (the error base 256 plus an offset) that the
// interpreter and its devices answer. 0 is success.

#include "platform/mci/device.hpp"

namespace zorbel::mci {

// Zero is the only success value, so callers test `if (error)` and treat any other number as a
// failure.
inline constexpr ErrorNumber kOk = 0;
inline constexpr ErrorNumber kErrInvalidDeviceId = 257;
inline constexpr ErrorNumber kErrUnrecognizedKeyword = 259;
inline constexpr ErrorNumber kErrUnrecognizedCommand = 261;
inline constexpr ErrorNumber kErrHardware = 262;
inline constexpr ErrorNumber kErrInvalidDeviceName = 263;
inline constexpr ErrorNumber kErrOutOfMemory = 264;
// open answers this when the name it took from the element or the type name is already open. When
// the clash comes from an alias, it answers kErrDuplicateAlias instead.
inline constexpr ErrorNumber kErrDeviceOpen = 265;
// Answered when the sequencer raises device-unavailable, or when a type's open gives no device and
// no error number.
inline constexpr ErrorNumber kErrCannotLoadDriver = 266;
inline constexpr ErrorNumber kErrMissingCommandString = 267;
// Also answered when a successful reply and its NUL do not fit the caller's reply buffer.
inline constexpr ErrorNumber kErrParamOverflow = 268;
inline constexpr ErrorNumber kErrMissingStringArgument = 269;
inline constexpr ErrorNumber kErrBadInteger = 270;
inline constexpr ErrorNumber kErrDriverInternal = 272;
inline constexpr ErrorNumber kErrMissingParameter = 273;
inline constexpr ErrorNumber kErrUnsupportedFunction = 274;
inline constexpr ErrorNumber kErrFileNotFound = 275;
inline constexpr ErrorNumber kErrDeviceNotReady = 276;
inline constexpr ErrorNumber kErrInternal = 277;
inline constexpr ErrorNumber kErrDriver = 278;
inline constexpr ErrorNumber kErrCannotUseAll = 279;
// open answers this when no type was named and the element has no extension to choose one by.
inline constexpr ErrorNumber kErrExtensionNotFound = 281;
inline constexpr ErrorNumber kErrOutOfRange = 282;
inline constexpr ErrorNumber kErrFlagsNotCompatible = 284;
inline constexpr ErrorNumber kErrDuplicateAlias = 289;
inline constexpr ErrorNumber kErrBadConstant = 290;
inline constexpr ErrorNumber kErrMissingDeviceName = 292;
inline constexpr ErrorNumber kErrBadTimeFormat = 293;
inline constexpr ErrorNumber kErrNoClosingQuote = 294;
inline constexpr ErrorNumber kErrDuplicateFlags = 295;
inline constexpr ErrorNumber kErrInvalidFile = 296;
inline constexpr ErrorNumber kErrNoElementAllowed = 301;
inline constexpr ErrorNumber kErrNotInThisContext = 302;
inline constexpr ErrorNumber kErrFilenameRequired = 304;
inline constexpr ErrorNumber kErrExtraCharacters = 305;
inline constexpr ErrorNumber kErrDeviceNotInstalled = 306;
inline constexpr ErrorNumber kErrFileRead = 348;

}  // namespace zorbel::mci
