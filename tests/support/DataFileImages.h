#pragma once

#include "core/Ref.h"
#include "core/String.h"
#include "core/StringArray.h"
#include "window/Image.h"
#include "window/ImageArray.h"

#include <vector>

namespace tess_test {

// The images that a game data file names, read from the resources folder as the loader reads
// them. The array holds no references of its own: this keeps one to each image for as long as
// it lives.
class DataFileImages {
public:
    DataFileImages(lang::String const& folder, lang::StringArray& names) : m_array(names.length()) {
        for (int i = 0; i < names.length(); ++i) {
            m_owned.push_back(lang::adoptRef(new window::Image(folder + "/" + *names.at(i))));
            m_array[i] = m_owned.back().get();
        }
    }
    DataFileImages(DataFileImages const&) = delete;
    DataFileImages& operator=(DataFileImages const&) = delete;

    window::ImageArray& array() { return m_array; }
    window::Image* at(int i) const { return m_owned[size_t(i)].get(); }

private:
    std::vector<lang::Ref<window::Image>> m_owned;
    window::ImageArray m_array;
};

} // namespace tess_test
