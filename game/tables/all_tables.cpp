/*
 * Parses one JSON text into all the design tables and answers look-ups by table, column and key. A
 * first read through TableHelper::AllTables runs Build, BuildFromResource, CreateAllTable and
 * AllTables::Build in turn, ending in Initialize, which fills the name index.
 * TableHelper::_allTables owns the result, while AllTables::_instance is a plain pointer to the
 * latest set, used by the static link look-ups. Both must be dropped together.
 */
#include "game/tables/all_tables.h"

#include <sodium.h>

#include "engine/content/resources.h"
#include "engine/core/log.h"
#include "engine/core/main_thread.h"
#include "game/tables/config.h"

namespace Tessel::TableTool {

// With these defaults ValidCombination passes and Address is not consulted.
LoadMode Config::LoadMode = LoadMode::Resource;
JsonFileType Config::FileType = JsonFileType::Json;
std::string Config::Address;

std::shared_ptr<Excel2Json::Export::AllTables> TableHelper::_allTables;

}  // namespace Tessel::TableTool

namespace Tessel::Excel2Json::Export {

AllTables* AllTables::_instance = nullptr;

// _instance changes only after every table has been read, so a throw part way leaves the earlier
// set in place for links.
std::shared_ptr<AllTables> AllTables::Build(std::string_view json) {
  const nlohmann::json j = nlohmann::json::parse(json);
  auto t = std::make_shared<AllTables>();
  // Member names are the field names; a missing table is malformed content.
  auto read = [&](const char* name, auto& table) {
    // Catches a missing key as well as a bad row, and puts the table's name in front of the
    // reason, since the inner message may not say which table was being read.
    try {
      table.Read(j.at(name));
    } catch (const std::exception& e) {
      throw std::runtime_error(std::string("table \"") + name + "\": " + e.what());
    }
  };
  read("AALabel", t->AALabel);
  read("Challenge", t->Challenge);
  read("localClip", t->localClip);
  read("localCover", t->localCover);
  read("localMusicJson", t->localMusicJson);
  read("MusicTable", t->MusicTable);
  read("SkinType", t->SkinType);
  read("valueExample", t->valueExample);
  read("arrayExample", t->arrayExample);
  read("enumExample", t->enumExample);
  read("linkExample", t->linkExample);
  read("objectExample", t->objectExample);
  read("languageType", t->languageType);
  read("language", t->language);
  t->Initialize();
  return t;
}

// Database points at this object's own members, so the object must stay at its address; that is
// why copying is deleted.
void AllTables::Initialize() {
  _instance = this;
  Database["AALabel"] = &AALabel;
  Database["Challenge"] = &Challenge;
  Database["localClip"] = &localClip;
  Database["localCover"] = &localCover;
  Database["localMusicJson"] = &localMusicJson;
  Database["MusicTable"] = &MusicTable;
  Database["SkinType"] = &SkinType;
  Database["valueExample"] = &valueExample;
  Database["arrayExample"] = &arrayExample;
  Database["enumExample"] = &enumExample;
  Database["linkExample"] = &linkExample;
  Database["objectExample"] = &objectExample;
  Database["languageType"] = &languageType;
  Database["language"] = &language;
}

ITable& AllTables::GetTable(const std::string& name) const {
  auto it = Database.find(name);
  if (it == Database.end()) throw KeyNotFoundException("no table \"" + name + "\"");
  return *it->second;
}

bool AllTables::HasTable(const std::string& name) const { return Database.count(name) > 0; }

// HasTable is asked first, so an unknown table gives false instead of the exception GetTable would
// throw.
bool AllTables::HasTableValue(const std::string& table, const std::string& column, const std::string& key) const {
  return HasTable(table) && GetTable(table).Has(column, key);
}

const ITableValue& AllTables::GetTableValue(const std::string& table, const std::string& column, const std::string& key) const {
  return GetTable(table).Get(column, key);
}

const ITableValue& AllTables::GetTableValue(const std::string& table, const std::string& column, int32_t key) const {
  return GetTable(table).Get(column, key);
}

AllTables& AllTables::Instance() {
  if (!_instance) throw TableToolError("未构建AllTable实例");
  return *_instance;
}

namespace {
// An empty string counts as blank too, because find_first_not_of then finds nothing.
bool Blank(const std::string& s) { return s.find_first_not_of(" \t\r\n\v\f") == std::string::npos; }
}  // namespace

const ITableValue* AllTables::GetLink(const std::string& table, const std::string& column, const std::string& key) {
  // Fetched before the blank test, so even a blank key throws when no tables have been built.
  AllTables& all = Instance();
  if (Blank(key)) return nullptr;
  return &all.GetTableValue(table, column, key);
}

const ITableValue* AllTables::GetLink(const std::string& table, const std::string& column, int32_t key) {
  return &Instance().GetTableValue(table, column, key);
}

std::vector<const ITableValue*> AllTables::GetLink(const std::string& table, const std::string& column,
                                                   const std::vector<std::string>& keys) {
  // Called for its check alone: an empty key list would otherwise return an empty result with no
  // tables built. Keys "a", "" and "b" give a row, null and a row.
  Instance();
  std::vector<const ITableValue*> out;
  out.reserve(keys.size());
  for (const auto& k : keys) out.push_back(GetLink(table, column, k));
  return out;
}

std::vector<const ITableValue*> AllTables::GetLink(const std::string& table, const std::string& column,
                                                   const std::vector<int32_t>& keys) {
  Instance();
  std::vector<const ITableValue*> out;
  out.reserve(keys.size());
  for (int32_t k : keys) out.push_back(GetLink(table, column, k));
  return out;
}

}  // namespace Tessel::Excel2Json::Export

namespace Tessel::TableTool {

using Excel2Json::Export::TableToolError;

namespace {

constexpr const char* kResource = "TableTool/allInOne";

// Refuses load modes outside the enum, and Addressable with an empty Address and an unknown file
// type. In Resource mode the file type is not checked; anything but Base64 is read as plain JSON.
bool ValidCombination() {
  if (Config::LoadMode != LoadMode::Resource && Config::LoadMode != LoadMode::Addressable) return false;
  if (Config::LoadMode == LoadMode::Addressable && Config::Address.empty() && Config::FileType != JsonFileType::Json &&
      Config::FileType != JsonFileType::Base64)
    return false;
  return true;
}

// Builds from the resource text; a fault leaves nothing stored so the next read tries again.
void BuildFromResource() {
  auto text = lb::Resources::LoadText(kResource);
  if (!text) return;  // the resource loader has logged the path
  try {
    TableHelper::CreateAllTable(*text, Config::FileType == JsonFileType::Base64);
  } catch (const std::exception& e) {
    // The path is looked up only to name the file in the log; the resource name stands in when
    // none is found.
    const auto file = lb::Resources::ResolvePath(kResource, lb::Resources::TextExtensions());
    lb::Log::Error("{0}: the design tables cannot be read: {1}", file ? file->string() : std::string(kResource), e.what());
  }
}

// Awaiting this always suspends and queues the rest of the coroutine on the main thread, so the
// caller gets control back before the tables are parsed.
struct ResumeLater {
  bool await_ready() const noexcept { return false; }
  void await_suspend(std::coroutine_handle<> h) const { lb::MainThread::Post([h] { h.resume(); }); }
  void await_resume() const noexcept {}
};

}  // namespace

const Excel2Json::Export::AllTables& TableHelper::AllTables() {
  if (!_allTables) Build();
  // Build logs a missing or malformed resource without throwing, so this second test is what
  // reports it to the caller. Nothing is stored in that case, and each later read tries again.
  if (!_allTables) throw TableToolError("TableTool未构建,请先构建！");
  return *_allTables;
}

bool TableHelper::IsBuilt() { return _allTables != nullptr; }

void TableHelper::Build() {
  if (_allTables) return;
  // Validity is tested before the mode, so a bad configuration raises out_of_range and a valid
  // Addressable one raises TableToolError.
  if (!ValidCombination()) throw std::out_of_range("Tessel.TableTool.Config: unsupported load mode or file type");
  if (Config::LoadMode == LoadMode::Addressable) throw TableToolError("Addressable模式下请调用异步方法：BuildAsync()主动构建");
  BuildFromResource();
}

lb::Task<void> TableHelper::BuildAsync() {
  if (_allTables) co_return;
  if (!ValidCombination()) throw std::out_of_range("Tessel.TableTool.Config: unsupported load mode or file type");
  if (Config::LoadMode != LoadMode::Resource) throw TableToolError("请重新导表生成对应的TableTool");
  co_await ResumeLater{};
  // Tested again because a synchronous read may have built the tables while this was suspended.
  if (!_allTables) BuildFromResource();
}

// Replaces whatever set is stored, but only once the new one is complete; a throw keeps the old
// pointer. After a success, references into the old set last only as long as some other owner
// holds it.
void TableHelper::CreateAllTable(std::string_view json, bool base64) {
  if (base64) {
    const std::string text = DecodeBase64(json);
    _allTables = Excel2Json::Export::AllTables::Build(text);
  } else {
    _allTables = Excel2Json::Export::AllTables::Build(json);
  }
}

void TableHelper::ResetForTests() {
  _allTables.reset();
  // The raw pointer would otherwise still name the freed tables, and GetLink would follow it.
  Excel2Json::Export::AllTables::_instance = nullptr;
}

std::string DecodeBase64(std::string_view text) {
  // Four characters make at most three bytes, and the extra 3 covers a division remainder: 10
  // characters give 10 / 4 * 3 + 3 = 9. Ignored white space only makes the buffer larger than
  // needed.
  std::string out(text.size() / 4 * 3 + 3, '\0');
  size_t len = 0;
  const char* end = nullptr;
  // Because an end pointer is passed, libsodium can succeed after stopping at a foreign character;
  // comparing it with the end of the input refuses such text.
  if (sodium_base642bin(reinterpret_cast<unsigned char*>(out.data()), out.size(), text.data(), text.size(), " \t\r\n", &len,
                        &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    throw std::invalid_argument("not standard Base64");
  out.resize(len);
  return out;
}

}  // namespace Tessel::TableTool
