// The model components: each turns a device component into a device of one of the current
// models (the KT-810 X and KT-420 X fiscal printers, the MR-230 X cash register). A client
// keeps one of each and assigns its device component to `fCore` of the component that
// matches the configured model; from then on it talks to the device component alone.
//
// The set-up fixes the device component's transport, error style, model text, country, code
// page, device type, packet format (eight status bytes) and error-check level, describes
// every status bit, empties the command table and installs the PCR records and the
// UnifiedPOS property list. The three models share one implementation and differ in the
// model text and the device type only; their tables are constant data (model_tables.cpp).
#pragma once

#include <array>
#include <span>
#include <string>

#include "device/core/fiscal_device.hpp"
#include "platform/component.hpp"

namespace varnik::device {

// One status bit of a model: its English description, whether the model uses it, and for
// which error-check level a set bit is an error.
struct TFBA_StatusBit {
  const char16_t* description;
  bool inUse;
  bool errorForProduction;
  bool errorForDevelopmentAndTest;
  bool errorForService;
  bool errorForEndUser;

  bool errorFor(TErrorChecking level) const;
};
// The eight bits of one status byte, bit 0 first.
using TFBA_StatusByte = std::array<TFBA_StatusBit, kStatusBits>;

// One PCR record: every record of the models is a read-only constant text with an empty
// value; only its code and name differ.
struct TFBA_PCRRecord {
  const char16_t* code;  // nine decimal digits
  const char16_t* name;
};

// One UnifiedPOS property. Its kind follows from the value text, as the device component
// reads it: "0" an integer, "True" or "False" a Boolean, anything else a text.
struct TFBA_Property {
  const char16_t* name;
  const char16_t* value;
  const char16_t* version;
  TMayUseAfter useAfter;
  TRWType mutability;
};

// What a model writes into a device component.
struct TFBA_ModelSpec {
  const char16_t* modelName;
  TFiscalDeviceType deviceType;
  std::span<const TFBA_StatusByte> statusBytes;  // byte 0 first
  std::span<const TFBA_PCRRecord> pcrRecords;    // in the order they are added
  std::span<const TFBA_Property> properties;     // in the order they are added
};

// The tables the three models share.
std::span<const TFBA_StatusByte> fbaStatusBytes();  // eight bytes
std::span<const TFBA_PCRRecord> fbaPCRRecords();    // 132 records
std::span<const TFBA_Property> fbaProperties();     // 78 Boolean, 32 integer, 12 text

// The shared implementation of the three model components.
class TFBA_Model : public platform::Component {
 public:
  TFBA_Model(platform::Component* owner, const TFBA_ModelSpec& spec);

  const TFBA_ModelSpec& spec() const { return spec_; }

  // The device component being set up; not owned. Nil after construction, and again once
  // that device component is destroyed.
  TFiscalDevice* fCore() const { return fCore_; }
  // Stores the reference; a device component (the same one again included) is registered
  // for its removal notice and set up at once, and the result is init_fCore's, so that a
  // caller selecting a model sees a failed set-up. Nil only forgets the reference (true):
  // the device component keeps its configuration. A device component assigned before is
  // not told of the change.
  bool set_fCore(TFiscalDevice* value);

  // The set-up: false when fCore is nil or when a step failed (what was done before the
  // failing step stays); true when every step ran. Running it again gives the same state.
  bool init_fCore();

  // The models register no device command: empties the command table.
  void add_DDCommands();
  // Each calls the device component's operation of the same name; nothing without fCore.
  void clear_DDCommands();
  void clear_PCRs();
  void oposProperties_Clear();
  // Install the PCR records / the UnifiedPOS properties after what is there. Each stops at
  // the first entry the device component refuses and gives false then; false without fCore.
  bool add_PCRs();
  bool oposProperties_Add();

  // The description of a status bit (byte and bit 0 to 7) in `text`. The table has English
  // texts only: the language is accepted and ignored. For an index outside the table the
  // text is left unchanged and the result is false.
  bool get_FBA_StatusBitDescription(int byteIndex, int bitIndex, int languageIndex, std::u16string& text) const;

 protected:
  // The removal notice of fCore makes fCore nil; nothing of the departing device component
  // is touched, since it may already be tearing down its tables.
  void notification(platform::Component* component, platform::Operation operation) override;

 private:
  // Describes the bits of status byte b and sets their flags from the table; false when the
  // table has no such byte or the device component refused a write.
  bool setUpStatusByte(int b);

  TFBA_ModelSpec spec_;
  TFiscalDevice* fCore_ = nullptr;
};

// The KT-810 X fiscal printer.
class TFBA_KT810X : public TFBA_Model {
 public:
  explicit TFBA_KT810X(platform::Component* owner = nullptr);
};

// The KT-420 X fiscal printer.
class TFBA_KT420X : public TFBA_Model {
 public:
  explicit TFBA_KT420X(platform::Component* owner = nullptr);
};

// The MR-230 X electronic cash register.
class TFBA_MR230X : public TFBA_Model {
 public:
  explicit TFBA_MR230X(platform::Component* owner = nullptr);
};

}  // namespace varnik::device
