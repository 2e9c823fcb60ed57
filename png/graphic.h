#pragma once
// The picture classes of the program and the picture-loader registry: a
// graphic class is registered under a file extension with a description, and
// pictures are created by extension.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/errors.h"
#include "png/byte_stream.h"
#include "png/dib.h"

namespace velt {

// A picture file that cannot be read as its format.
class EInvalidGraphic : public VeltError {
public:
  using VeltError::VeltError;
};

class Graphic {
public:
  using ChangeEvent = std::function<void(Graphic& sender)>;

  virtual ~Graphic() = default;

  virtual void LoadFromStream(ByteStream& stream) = 0;
  // Opens the file for reading and loads from it.
  virtual void LoadFromFile(const std::string& name);

  virtual bool Empty() const = 0;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // A copy of the picture as a plain bitmap.
  virtual void AssignTo(Dib& target) const = 0;

  ChangeEvent OnChange;
  Dib::ProgressEvent OnProgress;
  void Changed() {
    if (OnChange) OnChange(*this);
  }
};

// The registry of picture formats, keyed by extension (compared without
// regard to case, without the dot).
class PictureFormats {
public:
  using Factory = std::function<std::unique_ptr<Graphic>()>;
  struct Entry {
    std::string Extension;
    std::string Description;
    Factory Create;
  };

  static void Register(const std::string& extension, const std::string& description, Factory factory);
  static void Unregister(const std::string& extension);
  static const Entry* Find(const std::string& extension);
  // The format for a file name's extension, or nullptr.
  static const Entry* ForFile(const std::string& fileName);
  static std::unique_ptr<Graphic> Create(const std::string& extension);
  static std::vector<Entry> List();
};

}  // namespace velt
