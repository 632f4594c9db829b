#pragma once

#include "browser/FilmFilter.h"
#include "browser/FilmRow.h"
#include "browser/FilmSort.h"

#include <cstdint>
#include <optional>

class FilmListModel;

// Changes one film's row of the list so that the list stays what sorting and
// filtering a list read anew would give: a row goes where the sort puts it
// (rows of equal keys in record order), a row the filter hides is not shown,
// and the record numbers after an added or removed film move by one.
class FilmListUpdate
{
public:
    // Column 0: the list is in record order.
    struct Order
    {
        int column = 0;
        bool descending = false;
    };

    FilmListUpdate(FilmListModel &model, FilmSort::Context context);

    // The texts the list is filtered by; none while it shows every film.
    void SetFilter(std::optional<FilmFilter::BoxTexts> texts) { m_filter = std::move(texts); }
    bool Filtered() const { return m_filter.has_value(); }

    // `row` is a film just added at record number row.recNo.
    void Insert(FilmRow row, const Order &order);
    // `row` holds the film's new texts; a film the list hid by its filter and
    // now shows is added.
    void Change(FilmRow row, const Order &order);
    // The film with `key`, record number `recNo`, was deleted.
    void Remove(int64_t key, int32_t recNo);

    // Where `row` goes in the list without the row at `skip` (-1: none).
    int PlaceOf(const FilmRow &row, const Order &order, int skip) const;

private:
    bool Shown(const FilmRow &row) const;

    FilmListModel &m_model;
    FilmSort::Context m_context;
    std::optional<FilmFilter::BoxTexts> m_filter;
};
