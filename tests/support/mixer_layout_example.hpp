#pragma once
// The mixer layout format's example with a second mixer: two destinations, a source line, a
// multiple-item control with texts, signed identifiers and texts beyond Windows-1252. Used by
// the layout tests and as a seed of the layout reader's fuzz target.

namespace zorbel::testing {

inline constexpr const char* kMixerLayoutExample = R"({"mixers": [
  {"manufacturerID": 32769, "productID": 104, "driverVersion": 1280, "productName": "Test Card",
   "supportFlags": 0,
   "destinations": [
     {"lineID": 4294901760, "lineFlags": 1, "componentType": 4, "channels": 2,
      "shortName": "Master", "name": "Master Volume",
      "mediaType": 1, "mediaDeviceID": 0, "mediaManufacturerID": 1, "mediaProductID": 2,
      "mediaDriverVersion": 1280, "mediaProductName": "Test Wave Out",
      "controls": [
        {"controlID": 1, "controlType": 1342373889, "controlFlags": 0, "shortName": "Volume",
         "name": "Master Volume", "minimum": 0, "maximum": 65535, "steps": 65535, "values": [40000, 40000]},
        {"controlID": 2, "controlType": 536936450, "controlFlags": 1, "shortName": "Mute",
         "name": "Master Mute", "maximum": 1, "values": [0]}],
      "sources": [
        {"lineID": 1, "lineFlags": 1, "componentType": 4101, "channels": 2, "shortName": "CD",
         "name": "CD Audio", "mediaType": 5,
         "controls": [
           {"controlID": 3, "controlType": 1342373889, "shortName": "Volume", "name": "CD Volume",
            "maximum": 65535, "steps": 65535, "values": [1000, 2000]}]}]},
     {"lineID": 4294901761, "lineFlags": 1, "componentType": 7, "channels": 2,
      "shortName": "Recording", "name": "Recording Control",
      "controls": [
        {"controlID": 4, "controlType": 1879113729, "controlFlags": 3, "multipleItemsCount": 2,
         "shortName": "Source", "name": "Recording Source", "maximum": 1,
         "itemTexts": ["Microphone", "Line In"], "values": [[1, 0]]}],
      "sources": []}]},
  {"productName": "Second", "manufacturerID": -1,
   "destinations": [{"lineID": -65536, "channels": 1, "name": "Caf\u00e9 \u20ac \u4e2d",
     "controls": [{"controlID": 9, "controlType": 268500992, "name": "A\u0000B", "values": [-5]}]}]}]})";

}  // namespace zorbel::testing
