"""The mixer object tree through the Python module: the software mixer and a layout file with
two mixers walked to their values, writes read back, handle ownership, bad input, and the
master volume heard on the WAV output."""

import array
import itertools
import json
import os
import subprocess
import sys
import tempfile
import textwrap
import unittest
import wave

from support import error_number, private_root

# The module fixture of the binding's tests. Importing that file points the environment at a
# root of its own; the lines below point it back at this test's root.
from test_zorbel import write_module  # noqa: E402

_ROOT = private_root("zorbel-mixer-test-")
os.environ.pop("ZORBEL_MIXER_LAYOUT", None)

import zorbel  # noqa: E402

SPEAKERS = 0xFFFF0000 - (1 << 32)  # line identifiers come back as signed 32-bit values
_layout_names = itertools.count(1)


def use_layout(layout):
    """Writes a layout to a new file (the service notices new names) and points the variable at it."""
    path = os.path.join(_ROOT, "layout%d.json" % next(_layout_names))
    with open(path, "w", encoding="utf-8") as f:
        f.write(layout if isinstance(layout, str) else json.dumps(layout))
    os.environ["ZORBEL_MIXER_LAYOUT"] = path
    return path


def item(collection, position):
    return collection.Item(position)[0]  # Item takes its argument by reference


def control(name, control_id, control_type, values, flags=0, **fields):
    return dict(controlID=control_id, controlType=control_type, controlFlags=flags, name=name,
                shortName=name[:15], values=values, **fields)


VOLUME, MUTE, BASS, TREBLE, PEAK_METER, MUX = (0x50030001, 0x20010002, 0x50030002, 0x50030003,
                                              0x10020001, 0x70010001)

TWO_MIXERS = {"mixers": [
    {"manufacturerID": 32769, "productID": 104, "driverVersion": 1280, "productName": "Test Card",
     "supportFlags": 3,
     "destinations": [
         {"lineID": 4294901760, "lineFlags": 1, "componentType": 4, "channels": 2, "shortName": "Master",
          "name": "Master Volume", "userData": 77, "mediaType": 1, "mediaDeviceID": 3,
          "mediaManufacturerID": 65535, "mediaProductID": 2, "mediaDriverVersion": 1280,
          "mediaProductName": "Test Wave Out",
          "controls": [control("Master Volume", 1, VOLUME, [40000, 20000], maximum=65535, steps=65535),
                       control("Master Mute", 2, MUTE, [1], flags=1, maximum=1),
                       control("Bass", 3, BASS, [30000], flags=1, maximum=65535),
                       control("Treble", 4, TREBLE, [-1, 4294967295], maximum=65535),
                       control("Peak", 5, PEAK_METER, [123, -456], minimum=-32768, maximum=32767)],
          "sources": [
              {"lineID": 1, "lineFlags": 1, "componentType": 4101, "channels": 2, "name": "CD Audio",
               "mediaType": 5, "controls": [control("CD Volume", 10, VOLUME, [1000, 2000])]},
              {"lineID": 2, "componentType": 4099, "channels": 1, "name": "Microphone",
               "controls": [control("Mic Volume", 11, VOLUME, [500]),
                            control("Mic Custom", 12, 0x50030005, [9])]}]},
         {"lineID": 4294901761, "lineFlags": 1, "componentType": 7, "channels": 2, "name": "Recording",
          "controls": [control("Recording Source", 20, MUX, [[1, 0, 0]], flags=3, multipleItemsCount=3,
                               maximum=1, itemTexts=["Microphone", "Line In", "CD"])],
          "sources": [{"lineID": 3, "componentType": 4098, "channels": 2, "name": "Line In"}]}]},
    {"productName": "Second Card", "manufacturerID": 1, "productID": -2, "driverVersion": 4294967295,
     "destinations": [{"lineID": 7, "componentType": 5, "channels": 1, "name": "Headphones",
                       "controls": [control("Phones", 1, VOLUME, [65535])]}]}]}


class SoftwareMixerTreeTest(unittest.TestCase):
    def setUp(self):
        os.environ.pop("ZORBEL_MIXER_LAYOUT", None)
        self.mixers = zorbel.CreateObject("ZorbelKit.Mixers")
        self.mixer = item(self.mixers, 1)
        self.destinations = self.mixer.Destinations
        self.speakers = item(self.destinations, 1)
        self.volume, self.mute = list(self.speakers.MControls)

    def tearDown(self):
        self.volume.SetChannelValue(1, 65535)
        self.mute.SetChannelValue(1, 0)

    def test_the_software_mixer_is_device_zero_with_its_documented_shape(self):
        self.assertEqual(self.mixers.Count, 1)
        self.assertEqual((self.mixer.Index, self.mixer.ProductName, self.mixer.DriverVersion,
                          self.mixer.ManufacturerID, self.mixer.ProductID, self.mixer.SupportFlags,
                          self.mixer.DestinationsCount), (0, "Zorbel Software Mixer", "256", 0, 0, 0, 1))
        self.assertEqual(self.destinations.Count, 1)
        s = self.speakers
        self.assertEqual((s.Index, s.LineID, s.LineFlags, s.ComponentType, s.Channels, s.LinesCount,
                          s.ControlsCount, s.ShortName, s.Name, s.MediaType, s.MediaProductName,
                          s.MediaDriverVersion),
                         (0, SPEAKERS, zorbel.mlfActive, zorbel.mctDestinationSpeakers, 2, 3, 2, "Speakers",
                          "Speakers", 0, "", "0"))
        lines = s.Lines
        self.assertEqual([(l.Index, l.DestIndex, l.LineID, l.LineFlags, l.ComponentType, l.Name)
                          for l in lines],
                         [(0, 0, 1, zorbel.mlfSource | 1, zorbel.mctSourceWaveOut, "Wave"),
                          (1, 0, 2, zorbel.mlfSource | 1, zorbel.mctSourceSynth, "Synth"),
                          (2, 0, 3, zorbel.mlfSource | 1, zorbel.mctSourceCD, "CD Audio")])
        self.assertLess(item(lines, 1).LineFlags, 0)
        for line, first_id in zip(lines, (3, 5, 7)):
            with self.subTest(line=line.Name):
                volume, mute = list(line.MControls)
                self.assertEqual((volume.ControlID, volume.ControlType, volume.ControlClass, volume.ControlFlags,
                                  volume.ShortName, volume.Name, volume.LineID),
                                 (first_id, zorbel.mctVolume, zorbel.mccFader, 0, "Volume", line.Name + " Volume",
                                  line.LineID))
                self.assertEqual((mute.ControlID, mute.ControlClass, mute.ControlFlags, mute.Name),
                                 (first_id + 1, zorbel.mccSwitch, zorbel.mcfUniform, line.Name + " Mute"))
                self.assertEqual((volume.GetChannelValue(1), volume.GetChannelValue(2), volume.GetChannelValue(3)),
                                 (65535, 65535, 0))

    def test_writes_come_back_through_fresh_objects(self):
        self.assertTrue(self.volume.SetChannelValue(2, 32768))  # the channel does not select
        self.assertEqual((self.volume.GetChannelValue(1), self.volume.GetChannelValue(2)), (32768, 32768))
        self.assertTrue(self.mute.SetChannelValue(1, 1))
        destinations = item(zorbel.CreateObject("ZorbelKit.Mixers"), 1).Destinations  # holds the handle
        fresh = list(item(destinations, 1).MControls)
        self.assertEqual([c.GetChannelValue(1) for c in fresh], [32768, 1])
        self.assertEqual((self.mute.GetChannelValue(1), self.mute.GetChannelValue(2)), (1, 1))  # uniform
        self.assertEqual(zorbel.invoke(self.volume, "GetChannelValue", "method", 1), 32768)
        self.assertTrue(self.volume.SetChannelValue(1, 70000))  # raw: no clamping
        self.assertEqual(self.volume.GetChannelValue(1), 70000)

    def test_a_released_collection_closes_its_handle_under_the_objects_it_made(self):
        speakers = item(self.mixer.Destinations, 1)  # the collection goes at once
        self.assertEqual(speakers.Name, "Speakers")  # filled while the handle was open
        self.assertEqual(error_number(lambda: speakers.Lines.Count), 91)
        self.assertEqual(error_number(lambda: speakers.MControls.Count), 91)
        speakers.Refresh()
        self.assertEqual(speakers.Name, "Speakers")

    def test_handles_belong_to_the_collection_that_opened_them(self):
        other = self.mixer.Destinations
        self.assertNotEqual(other.hMixer, self.destinations.hMixer)
        handle = other.hMixer
        del other  # closes its handle
        lines = zorbel.CreateObject("ZorbelKit.MixerLines")
        lines.hMixer = handle
        lines.Refresh()
        self.assertEqual(error_number(lambda: lines.Count), 91)
        destination = zorbel.CreateObject("ZorbelKit.MixerDestination")
        destination.hMixer = handle
        destination.Refresh()
        self.assertEqual((destination.Name, destination.LineID), ("", 0))

        # A handle the host opened and set is never closed by the tree.
        host_handle = self.mixer.OpenMixer()
        self.assertNotEqual(host_handle, 0)
        borrowed = zorbel.CreateObject("ZorbelKit.MixerDestinations")
        borrowed.hMixer = host_handle
        borrowed.Refresh()
        self.assertEqual(borrowed.Count, 1)
        del borrowed
        lines = zorbel.CreateObject("ZorbelKit.MixerLines")
        lines.hMixer = host_handle
        lines.Refresh()
        self.assertEqual(lines.Count, 3)
        self.mixer.CloseMixer(host_handle)
        lines.Refresh()
        self.assertEqual(lines.Count, 3)  # a failed refresh keeps the collection

    def test_objects_made_by_the_host_start_empty(self):
        mixer = zorbel.CreateObject("ZorbelKit.Mixer")
        self.assertEqual((mixer.Index, mixer.ProductName, mixer.DestinationsCount, mixer.DriverVersion), (0, "", 0, "0"))
        mixer.Refresh()
        self.assertEqual(mixer.ProductName, "Zorbel Software Mixer")
        mixer.Index = 5
        self.assertEqual(mixer.OpenMixer(), 0)
        mixer.Refresh()  # no such device: the record stays
        self.assertEqual(mixer.ProductName, "Zorbel Software Mixer")
        for name in ("MixerDestinations", "MixerLines", "MixerControls"):
            with self.subTest(name=name):
                collection = zorbel.CreateObject("ZorbelKit." + name)
                self.assertEqual(error_number(lambda: collection.Count), 91)
                collection.Refresh()
                self.assertEqual(error_number(lambda: collection.Count), 91 if name != "MixerDestinations" else None)
        line = zorbel.CreateObject("ZorbelKit.MixerLine")
        line.Refresh()
        self.assertEqual((line.Name, line.LineID, line.Channels), ("", 0, 0))
        control = zorbel.CreateObject("ZorbelKit.MixerControl")
        control.hMixer, control.LineID = self.destinations.hMixer, SPEAKERS
        control.Refresh()
        self.assertEqual((control.ControlID, control.Name, control.GetChannelValue(1)), (0, "", 0))
        self.assertFalse(control.SetChannelValue(1, 5))

    def test_positions_outside_the_collections_raise_9(self):
        for collection in (self.mixers, self.destinations, self.speakers.Lines, self.speakers.MControls):
            with self.subTest(collection=repr(collection)):
                self.assertEqual(error_number(collection.Item, 0), 9)
                self.assertEqual(error_number(collection.Item, collection.Count + 1), 9)


class LayoutTreeTest(unittest.TestCase):
    def setUp(self):
        self.path = use_layout(TWO_MIXERS)
        self.mixers = zorbel.CreateObject("ZorbelKit.Mixers")

    def tearDown(self):
        os.environ.pop("ZORBEL_MIXER_LAYOUT", None)

    def test_walking_the_tree_gives_exactly_the_layouts_values(self):
        self.assertEqual(self.mixers.Count, 3)
        self.assertEqual([m.Index for m in self.mixers], [0, 1, 2])
        card = item(self.mixers, 2)
        self.assertEqual((card.ManufacturerID, card.ProductID, card.DriverVersion, card.ProductName,
                          card.SupportFlags, card.DestinationsCount),
                         (-32767, 104, "1280", "Test Card", 3, 2))
        second = item(self.mixers, 3)
        self.assertEqual((second.ProductID, second.DriverVersion), (-2, "-1"))

        destinations = card.Destinations
        self.assertEqual(destinations.Count, card.DestinationsCount)
        master, recording = list(destinations)
        self.assertEqual((master.LineID, master.LineFlags, master.UserData, master.ComponentType, master.Channels,
                          master.LinesCount, master.ControlsCount, master.ShortName, master.Name, master.MediaType,
                          master.MediaDeviceID, master.MediaManufacturerID, master.MediaProductID,
                          master.MediaDriverVersion, master.MediaProductName),
                         (SPEAKERS, 1, 77, 4, 2, 2, 5, "Master", "Master Volume", 1, 3, -1, 2, "1280",
                          "Test Wave Out"))
        controls = master.MControls
        self.assertEqual(controls.Count, master.ControlsCount)
        expected = [("Master Volume", 1, VOLUME, zorbel.mccFader, 0, (40000, 20000, 0)),
                    ("Master Mute", 2, MUTE, zorbel.mccSwitch, 1, (1, 1, 1)),  # raw, not True
                    ("Bass", 3, BASS, zorbel.mccFader, 1, (30000, 30000, 30000)),
                    ("Treble", 4, TREBLE, zorbel.mccFader, 0, (-1, -1, 0)),
                    ("Peak", 5, PEAK_METER, zorbel.mccMeter, 0, (123, -456, 0))]
        for c, (name, cid, ctype, cclass, flags, values) in zip(controls, expected):
            with self.subTest(control=name):
                self.assertEqual((c.Name, c.ShortName, c.ControlID, c.ControlType & 0xFFFFFFFF, c.ControlClass,
                                  c.ControlFlags, c.MultipleItemsCount),
                                 (name, name[:15], cid, ctype, cclass, flags, 0))
                self.assertEqual(tuple(c.GetChannelValue(ch) for ch in (1, 2, 3)), values)

        lines = master.Lines
        self.assertEqual(lines.Count, master.LinesCount)
        cd, mic = list(lines)
        self.assertEqual((cd.Index, cd.DestIndex, cd.LineFlags, cd.ComponentType, cd.MediaType, cd.ControlsCount),
                         (0, 0, zorbel.mlfSource | 1, zorbel.mctSourceCD, zorbel.tmtAux, 1))
        self.assertEqual([c.GetChannelValue(2) for c in cd.MControls], [2000])
        mic_volume, custom = list(mic.MControls)
        self.assertEqual((mic.Channels, mic_volume.GetChannelValue(1), mic_volume.GetChannelValue(2)), (1, 500, 500))
        self.assertEqual(custom.ControlClass, zorbel.mccCustom)  # by exact value, not by its bits
        self.assertEqual(custom.GetChannelValue(1), 0)
        self.assertFalse(custom.SetChannelValue(1, 3))

        self.assertEqual((recording.Index, recording.ComponentType, recording.LinesCount), (1, 7, 1))
        source = item(recording.MControls, 1)
        self.assertEqual((source.ControlClass, source.MultipleItemsCount, source.ControlFlags),
                         (zorbel.mccList, 3, zorbel.mcfUniform | zorbel.mcfMultipleSettings))
        # Plain values of a multiple-item control are refused by the service.
        self.assertEqual(source.GetChannelValue(1), 0)
        self.assertFalse(source.SetChannelValue(1, 1))
        self.assertEqual([l.Name for l in recording.Lines], ["Line In"])

    def test_writes_come_back_on_the_next_read_and_the_file_stays(self):
        with open(self.path, "rb") as f:
            before = f.read()
        card = item(self.mixers, 2)
        destinations = card.Destinations
        volume = item(item(destinations, 1).MControls, 1)
        self.assertTrue(volume.SetChannelValue(1, 12345))
        other = card.Destinations
        again = item(item(other, 1).MControls, 1)
        self.assertEqual((again.GetChannelValue(1), again.GetChannelValue(2)), (12345, 12345))
        self.assertEqual(item(item(other, 1).MControls, 3).GetChannelValue(1), 30000)
        with open(self.path, "rb") as f:
            self.assertEqual(f.read(), before)
        # A new layout starts from its file again; the old objects' handle is gone.
        use_layout(TWO_MIXERS)
        self.assertEqual(volume.GetChannelValue(1), 0)
        fresh_destinations = item(zorbel.CreateObject("ZorbelKit.Mixers"), 2).Destinations
        fresh = item(item(fresh_destinations, 1).MControls, 1)
        self.assertEqual(fresh.GetChannelValue(1), 40000)

    def test_malformed_layouts_leave_the_software_mixer_only(self):
        bad = ['{"mixers": [{"productName": 5}]}', '{"mixers": [{"destinations": [{"lineID": -1}, {"lineID": 4294967295}]}]}',
               '{"mixers": [{"destinations": [{"lineID": 1, "channels": -2147483649}]}]}',
               "[" * 5000 + "]" * 5000, '{"mixers": [{"destinations": [{"lineID": 1, "controls": [{"controlID": 1, '
               '"multipleItemsCount": 4294967295, "values": [[1]]}]}]}]}', '{"mixers": [', "\xff\xfe"]
        for text in bad:
            with self.subTest(text=text[:40]):
                use_layout(text)
                self.assertEqual(zorbel.CreateObject("ZorbelKit.Mixers").Count, 1)
        use_layout('{"mixers": [{"destinations": [{"lineID": 1, "channels": 4294967295, '
                   '"controls": [{"controlID": 1, "controlType": %d}]}]}]}' % VOLUME)
        mixers = zorbel.CreateObject("ZorbelKit.Mixers")
        destinations = item(mixers, 2).Destinations
        huge = item(item(destinations, 1).MControls, 1)
        self.assertEqual((huge.GetChannelValue(1), huge.SetChannelValue(1, 1)), (0, False))

    def test_the_warning_names_the_file_the_place_and_the_reason(self):
        path = use_layout('{"mixers": [{"colour": 1}]}')
        script = "import zorbel; print(zorbel.CreateObject('ZorbelKit.Mixers').Count)"
        result = subprocess.run([sys.executable, "-c", script], capture_output=True, text=True, timeout=60)
        self.assertEqual(result.stdout.strip(), "1")
        self.assertIn(path + ":1:24: mixers[0].colour: unknown field", result.stderr)


WAV_PLAYER = textwrap.dedent("""
    import sys, zorbel
    mixers = zorbel.CreateObject("ZorbelKit.Mixers")
    destinations = mixers.Item(1)[0].Destinations
    volume, mute = list(destinations.Item(1)[0].MControls)
    volume.SetChannelValue(1, int(sys.argv[2]))
    mute.SetChannelValue(1, int(sys.argv[3]))
    player = zorbel.CreateObject("ZorbelKit.MODFile")
    player.OpenFile(sys.argv[1])
    player.Play()
    zorbel.wait(1.3)
    player.StopPlay()
    volume.SetChannelValue(1, 65535)
    mute.SetChannelValue(1, 0)
""")


class MasterVolumeSoundTest(unittest.TestCase):
    def play(self, volume, mute=0):
        folder = tempfile.mkdtemp(dir=_ROOT)
        module = os.path.join(folder, "tune.mod")
        write_module(module, "Level", channels=4, orders=(0, 1))
        output = os.path.join(folder, "out.wav")
        env = dict(os.environ, ZORBEL_AUDIO_OUTPUT="wav:" + output)
        env.pop("ZORBEL_MIXER_LAYOUT", None)
        subprocess.run([sys.executable, "-c", WAV_PLAYER, module, str(volume), str(mute)], env=env, check=True,
                       timeout=60)
        with wave.open(output) as w:
            samples = array.array("h", w.readframes(w.getnframes()))
        return max(abs(s) for s in samples)

    def test_half_master_volume_halves_the_level_and_mute_silences(self):
        full = self.play(65535)
        half = self.play(32768)
        self.assertGreater(full, 2000)
        self.assertAlmostEqual(half / full, 32768 / 65535, delta=0.01)
        self.assertLessEqual(self.play(65535, mute=1), 1)


if __name__ == "__main__":
    unittest.main()
