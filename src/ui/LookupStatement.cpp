/*
 * Holds a search statement as a vector of text entries and swaps the parts that depend on the
 * user. Comparison and SearchCondition turn a column, an operator and a typed value into a WHERE
 * text plus the value to bind; ReplaceCondition and ReplaceOrder put such texts after their marker
 * entries, and Text joins the whole. Build has to come first, since both replacements throw when a
 * marker is missing.
 */
#include "ui/LookupStatement.h"

#include <QString>
#include <algorithm>
#include <array>
#include <stdexcept>

#include "platform/db/Dialect.h"
#include "platform/db/SqlText.h"
#include "platform/text/Text.h"

namespace ui {

SearchComparison Comparison(const std::string& op, const std::string& value) {
  const std::string v = text::Trim(value);
  const std::string p = std::string(":") + kSearchParameter;
  const std::string like = db::CurrentDialect().LikeText(v);
  // The wildcards are added after LikeText has run, so they are not part of its input: "Iniciado"
  // with " ANA " is trimmed and binds ANA%, if LikeText leaves ANA as it is.
  if (op == "Contendo") return {"LIKE " + p, "%" + like + "%", true};
  if (op == "Iniciado") return {"LIKE " + p, like + "%", true};
  if (op == "Finalizado") return {"LIKE " + p, "%" + like, true};
  // The operator is written into the statement: only the list's own items.
  static constexpr std::array<std::string_view, 6> kComparisons{"=", "<", "<=", ">", ">=", "<>"};
  if (std::find(kComparisons.begin(), kComparisons.end(), op) == kComparisons.end())
    throw std::invalid_argument("operador de pesquisa desconhecido: " + op);
  return {op + " " + p, v, false};
}

SearchComparison SearchCondition(const std::string& column, CaseMode mode, const std::string& op, const std::string& value) {
  QString v = QString::fromStdString(value);
  if (mode == CaseMode::Upper) v = v.toUpper();
  if (mode == CaseMode::Lower) v = v.toLower();
  SearchComparison c = Comparison(op, v.toStdString());
  const std::string name = db::QuoteIdentifier(column);
  // PostgreSQL has no UPPER, LOWER or LIKE on numbers and dates: those compare the column's text.
  const std::string asText = "CAST(" + name + " AS VARCHAR)";
  // Only Exact with a non-LIKE operator compares the bare column in its own type; Upper and Lower
  // compare the cast text whatever the operator.
  std::string expression = c.textual ? asText : name;
  if (mode == CaseMode::Upper) expression = "UPPER(" + asText + ")";
  if (mode == CaseMode::Lower) expression = "LOWER(" + asText + ")";
  c.text = "WHERE " + expression + " " + c.text;
  return c;
}

void LookupStatement::Build(std::string opening, std::string sql, std::string closing) {
  lines_ = {std::move(opening), std::move(sql), std::move(closing), kWhereMarker, kOrderByMarker};
}

int LookupStatement::LastLineWith(std::string_view marker) const {
  // Searched from the end, so the same marker text inside the caller's SQL is passed over.
  for (int i = static_cast<int>(lines_.size()) - 1; i >= 0; --i)
    if (lines_[static_cast<size_t>(i)].find(marker) != std::string::npos) return i;
  throw std::logic_error("marcador ausente do comando de pesquisa: " + std::string(marker));
}

void LookupStatement::ReplaceCondition(const std::string& condition) {
  const int w = LastLineWith(kWhereMarker), o = LastLineWith(kOrderByMarker);
  if (w > o) throw std::logic_error("marcadores fora de ordem no comando de pesquisa");
  // The old WHERE marker goes too and is put back with the condition, so conditions do not pile
  // up: after Build w=3 and o=4, after one search o=5, and the next search erases entries 3 and 4.
  lines_.erase(lines_.begin() + w, lines_.begin() + o);
  lines_.insert(lines_.begin() + w, {kWhereMarker, condition});
}

void LookupStatement::ReplaceOrder(const std::string& order) {
  lines_.erase(lines_.begin() + LastLineWith(kOrderByMarker), lines_.end());
  lines_.push_back(kOrderByMarker);
  if (!order.empty()) lines_.push_back(order);
}

std::string LookupStatement::Text() const {
  std::string s;
  for (const auto& l : lines_) {
    // The line break also ends a trailing "--" comment in the caller's SQL before the closing
    // entry follows.
    if (!s.empty()) s += '\n';
    s += l;
  }
  return s;
}

}  // namespace ui
