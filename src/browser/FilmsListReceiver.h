#pragma once

#include "browser/FilmListModel.h"
#include "browser/FilmListUpdate.h"
#include "browser/FilmsPage.h"

// The Films page as the owner of the list: what each notice does to it.
class FilmsPage::ListReceiver : public FilmNotice
{
public:
    explicit ListReceiver(FilmsPage &page) : m_page(page) {}

    void FilmAdded(int64_t key) override
    {
        m_page.ApplyAddedFilm(key);
        m_page.CheckListCount();
    }
    void FilmsAdded(const std::vector<int64_t> &keys) override
    {
        // The whole-range rule: past half the list, reading it anew is cheaper.
        if (keys.size() * 2 > size_t(m_page.m_model->Count()))
        {
            m_page.MarkListStale();
            return;
        }
        for (int64_t key : keys)
            m_page.ApplyAddedFilm(key);
        m_page.CheckListCount();
    }
    void FilmChanged(int64_t key) override { m_page.ApplyChangedFilm(key); }
    void FilmRemoved(int64_t key) override
    {
        m_page.ApplyRemovedFilm(key);
        m_page.CheckListCount();
    }
    void CatalogReplaced() override { m_page.MarkListStale(); }
    void ListLookChanged() override { m_page.MarkListStale(); }

private:
    FilmsPage &m_page;
};
