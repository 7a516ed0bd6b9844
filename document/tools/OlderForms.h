/*
 * Keeps a list of recipes for files, where a recipe is a few constants and up to two callbacks
 * that put items straight into an open container file. Write opens the file, lays down the shared
 * items and calls the callbacks in a fixed order. That order decides where an item lands: the
 * Description callback adds to the section already open, while the Sections callback begins its
 * own. Callers walk through Forms() and pass the entries to Write one at a time.
 */
#pragma once
// Activity and result files in the forms older program versions wrote, each made section by
// section with the container's own writes: the tests read them, and the fuzz target starts from
// them.
#include <functional>
#include <string>
#include <vector>

#include "data/measurement/ValueColl.h"
#include "document/file/ActivityFile.h"
#include "document/file/ResultSections.h"
#include "foundation/container/BinaryConfigFile.h"
#include "platform/rtl/Stream.h"

namespace older_forms {

// Name and Extension together have to be unique in the list, because the seed files are named from
// them: "kind-2" becomes "older-kind-2.qxa", and a second one would replace it.
struct TForm {
  const char* Name;
  const char* Extension;  // ".qxa" or ".qxr"
  // Items of "Description" beyond the common ones, then any further section.
  std::function<void(tBinaryConfigFile&)> Description;
  // Null when the form adds no section. It has to begin a section before it writes, since
  // "Description" is still open when it is called.
  std::function<void(tBinaryConfigFile&)> Sections;
  const char* Version = "V6.0.210";  // "KestoVersion"
};

// A reference item that names no file (a live source of the older form).
inline void WriteBareReference(tBinaryConfigFile& File, const std::string& Key, const std::string& Name) {
  // Three fields, each closed by a zero byte: "-1", the name and an empty one. The zeros are
  // appended as characters because a zero inside a literal would end the text; "Lesson clip" gives
  // 16 bytes.
  File.WriteString(Key, std::string("-1") + '\0' + Name + '\0' + '\0');
}

// "Description" as every older file has it, then the form's own items and sections.
inline void Write(const std::string& FileName, const TForm& Form) {
  tBinaryConfigFile file(FileName, true);
  file.BeginSection("Description", -1);
  file.WriteString("KestoVersion", Form.Version);
  // Extension is a plain pointer, so it is made a string first; comparing the pointers would
  // compare addresses.
  file.WriteBool(ActivityMarkerKey, std::string(Form.Extension) == ".qxa");
  file.WriteBool("WithProgram", false);
  file.WriteString("Language", "EN");
  // Both callbacks are tested because calling an empty std::function throws.
  if (Form.Description) Form.Description(file);
  if (Form.Sections) Form.Sections(file);
  file.Close();
}

// The forms below use unit 1 for seconds and 0 for milliseconds. "Kind" is written here too, so a
// form with another kind writes its items itself.
inline void Durations(tBinaryConfigFile& File, double Duration, uint8_t Unit) {
  File.WriteByte("Kind", 1);
  File.WriteFloat("Duration", Duration);
  File.WriteByte("DurationUnit", Unit);
}

// The rows of a run whose second channel is the time interval: time, interval and sensor 1.
inline void WriteIntervalAsSecondChannel(tBinaryConfigFile& File) {
  File.BeginSection("Results", -1);
  File.WriteString("Name", "Old run");
  // Three channels, which has to match the ResultChannel keys below and the cells per row. ":<" is
  // the text of the time interval.
  File.WriteInteger("Number", 3);
  File.WriteString("ResultChannel1", "0");
  File.WriteString("ResultChannel2", ":<");
  File.WriteString("ResultChannel3", "1");
  TStream* s = File.BeginSectionStream("BinaryResults", -1);
  // Without a stream no rows can be written, and the function leaves before EndSection.
  if (!s) return;
  WriteResultInt(*s, 0);
  WriteResultInt(*s, 1);
  // The 4 rows and 3 channels announced here have to match the loop, which writes the cells row by
  // row.
  WriteResultInt(*s, 4);
  WriteResultInt(*s, 3);
  for (int r = 0; r < 4; ++r) {
    WriteResultCell(*s, ValueStatus::Valid, r * 0.5);
    // The interval is in milliseconds beside a time in seconds: rows 0.5 s apart give 500. The
    // last row is 1.5, 500 and 23.
    WriteResultCell(*s, ValueStatus::Valid, 500.0);
    WriteResultCell(*s, ValueStatus::Valid, 20.0 + r);
  }
  File.EndSection();
}

inline const std::vector<TForm>& Forms() {
  // Built on the first call and kept, so the returned reference stays valid. The lambdas capture
  // nothing and can be called again for another file.
  static const std::vector<TForm> forms = {
      {"live-sources", ".qxa", [](tBinaryConfigFile& f) { Durations(f, 10.0, 1); },
       [](tBinaryConfigFile& f) {
         f.BeginSection("Animations", -1);
         // The count has to match the keys "1" to "3" that follow. The second name has nothing
         // after its prefix.
         f.WriteInteger("Number", 3);
         WriteBareReference(f, "1", "Quelle: Cam A");
         WriteBareReference(f, "2", "Quelle: ");
         WriteBareReference(f, "3", "Lesson clip");
         f.BeginSection("Screen", -1);
         // The kind word stands once in capitals and once in small letters, so a reader meets both
         // spellings.
         f.WriteString("Quadrant1", "ANIMATION,Quelle: Cam A");
         f.WriteString("Quadrant2", "animation,Lesson clip");
       }},
      {"no-layout", ".qxa", [](tBinaryConfigFile& f) { Durations(f, 10.0, 1); },
       [](tBinaryConfigFile& f) {
         f.BeginSection("Screen", -1);
         // Five panes are named, "TABLE,Table 1" to "TABLE,Table 5", without items that describe a
         // layout.
         for (int i = 1; i <= 5; ++i) f.WriteString("Quadrant" + std::to_string(i), "TABLE,Table " + std::to_string(i));
         f.WriteBool("ShowPrg", true);
         f.WriteFloat("ProgXRel", 1000.0);
         f.WriteFloat("ProgYRel", 2000.0);
         f.WriteFloat("ProgWRel", 5000.0);
         f.WriteFloat("ProgHRel", 4000.0);
         f.WriteBool("ShowBox", false);
       }},
      {"kind-2", ".qxa",
       [](tBinaryConfigFile& f) {
         // Durations is not used here because it would write kind 1; this form gives a frequency
         // and a unit in place of a duration.
         f.WriteByte("Kind", 2);
         f.WriteWord("Frequency", 250);
         f.WriteByte("Unit", 1);
       },
       nullptr},
      {"duration-unit-4", ".qxa", [](tBinaryConfigFile& f) { Durations(f, 3.0, 4); }, nullptr},
      {"rate-over-10-s", ".qxa", [](tBinaryConfigFile& f) { Durations(f, 10.0, 1); }, nullptr},
      {"rate-over-100-ms", ".qxa", [](tBinaryConfigFile& f) { Durations(f, 100.0, 0); }, nullptr},
      {"rate-over-5-ms", ".qxa", [](tBinaryConfigFile& f) { Durations(f, 5.0, 0); }, nullptr},
      {"frequency-124", ".qxa",
       [](tBinaryConfigFile& f) {
         Durations(f, 10.0, 1);
         f.WriteWord("NewFrequency124", 500);
       },
       nullptr},
      {"version-294", ".qxr",
       [](tBinaryConfigFile& f) {
         Durations(f, 10.0, 1);
         f.WriteByte("WithResults32", 1);
       },
       WriteIntervalAsSecondChannel, "V6.0.294"},
      {"interval-second", ".qxr",
       [](tBinaryConfigFile& f) {
         Durations(f, 2.0, 1);
         f.WriteByte("WithResults32", 1);
       },
       WriteIntervalAsSecondChannel},
      {"old-notes", ".qxa", [](tBinaryConfigFile& f) { Durations(f, 10.0, 1); },
       [](tBinaryConfigFile& f) {
         // This section is begun and left empty; the text follows in the two sections after it.
         f.BeginSection("NewNotes", -1);
         f.BeginSection("Notes", -1);
         f.WriteText("First line");
         f.WriteText("Second line");
         f.BeginSection("RichNotes", -1);
         f.WriteText("{\\rtf1 First line}");
       }},
  };
  return forms;
}

}  // namespace older_forms
