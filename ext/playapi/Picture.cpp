#include "Picture.h"

namespace playapi {

PicturePtr PicturePool::take(int width, int height)
{
    const size_t bytes = static_cast<size_t>(width) * height * 3 / 2;
    for (PicturePtr& p : m_pool) {
        if (p.use_count() == 1) {
            p->width = width;
            p->height = height;
            p->data.resize(bytes);
            return p;
        }
    }
    auto p = std::make_shared<Picture>();
    p->width = width;
    p->height = height;
    p->data.resize(bytes);
    if (m_pool.size() < kMaxPooled)
        m_pool.push_back(p);
    return p;
}

} // namespace playapi
