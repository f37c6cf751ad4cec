// Parameter write records: the attribute records the pin editors and the
// interface-item writers hand to the server.
#include "jix_pins_records.h"

#include <cstring>

#include <morrin.h>

namespace talvex::jix::pins_records {

namespace {

namespace ps = talvex::rec::para_attr_set;

// Copies the smaller of the two sizes, so a long source cannot run into the next field: 30 bytes
// for a field of 24 copy 24. A shorter source leaves the rest of the field as it was, hence the
// need for a zeroed record. No end is added to a text that fills the field.
void copyField(void* record, const talvex::rec::Text& field, const char* text, std::size_t size) {
  std::memcpy(static_cast<char*>(record) + field.off, text, size < field.width ? size : field.width);
}

// A comment brought to its width: its bytes after the end cleared and the
// last byte ending it (a copy of the caller's, never the caller's own).
void normalisedComment(void* record, const char* comment) {
  char copy[81];
  std::memcpy(copy, comment, sizeof copy);
  srv_Expand(copy, 0, sizeof copy);
  copyField(record, ps::comment, copy, sizeof copy);
}

}  // namespace
}  // namespace talvex::jix::pins_records

namespace talvex::jix {

// Flags and values are copied independently: a value goes into the record even when its set flag
// is 0. Slots that a writer passes over keep the zeroes of the cleared record.
void fillAttrRecord(const InParaAttrAll& in, void* r, AttrWriter writer, std::int32_t notify) {
  using pins_records::copyField;
  using pins_records::normalisedComment;
  namespace ps = rec::para_attr_set;
  const bool all = writer == AttrWriter::ParaAttrSetAll;
  ps::set1.set(r, in.set1), ps::value1.set(r, in.attr1);
  ps::set2.set(r, in.set2), ps::value2.set(r, in.attr2);
  ps::set3.set(r, in.set3), ps::value3.set(r, in.attr3);
  ps::set9.set(r, in.set9), ps::value9.set(r, in.attr9);
  ps::set10.set(r, in.set10), ps::value10.set(r, in.attr10);
  ps::set4.set(r, in.set4), ps::value4.set(r, in.attr4), copyField(r, ps::text4, in.text4, sizeof in.text4);
  ps::set5.set(r, in.set5), ps::value5.set(r, in.attr5), copyField(r, ps::text5, in.text5, sizeof in.text5);
  ps::set6.set(r, in.set6), ps::value6.set(r, in.attr6), copyField(r, ps::text6, in.text6, sizeof in.text6);
  ps::set7.set(r, in.set7), ps::value7.set(r, in.attr7), copyField(r, ps::text7, in.text7, sizeof in.text7);
  ps::set8.set(r, in.set8), copyField(r, ps::text8, in.text8, sizeof in.text8);
  ps::set13.set(r, in.set13), ps::value13.set(r, in.attr13);
  ps::set14.set(r, in.set14), ps::value14.set(r, in.attr14);
  if (writer != AttrWriter::ItemInsert) {
    ps::set11.set(r, in.set11), ps::value11.set(r, in.attr11);
    ps::set12.set(r, in.set12), ps::value12.set(r, in.attr12);
  }
  if (writer != AttrWriter::ItemAttributesSet) {
    ps::mode15.set(r, in.set15), copyField(r, ps::text15, in.text15, sizeof in.text15);
    ps::mode16.set(r, in.set16), copyField(r, ps::text16, in.text16, sizeof in.text16);
  }
  // The second slots repeat the same two inputs. Another notify value than 1 leaves them zero, and
  // the other two writers ignore notify.
  if (all && notify == 1) {
    ps::set13b.set(r, in.set13), ps::value13b.set(r, in.attr13);
    ps::set14b.set(r, in.set14), ps::value14b.set(r, in.attr14);
  }
  // ParaAttrSetAll hands over flag and text even when setComment is 0. With the other writers a 0
  // leaves both fields zero, so the bytes of an unset comment do not reach the record.
  if (all) {
    ps::setComment.set(r, in.setComment);
    copyField(r, ps::comment, in.comment, sizeof in.comment);
  } else if (in.setComment) {
    ps::setComment.set(r, in.setComment);
    normalisedComment(r, in.comment);
  }
}

// Slots count from 1 and the array from 0: ext(1) takes in.ext[0], ext(6) takes in.ext[5].
void fillExtRecord(const InParaAttrAll& in, void* ext) {
  for (int i = 1; i <= 6; ++i) talvex::rec::para_attr_ext::ext(i).set(ext, in.ext[i - 1]);
}

}  // namespace talvex::jix
