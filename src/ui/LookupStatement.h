#pragma once
// The statement of the column-search lookups: the caller's statement wrapped in an outer SELECT,
// followed by two marker comments. The search condition lives between the markers and the sort
// after the second one, so a search keeps the sort and a sort keeps the search. The typed value
// always travels as a bound parameter.
#include <string>
#include <string_view>
#include <vector>

namespace ui {

inline constexpr const char* kWhereMarker = "/* Clausula WHERE */";
inline constexpr const char* kOrderByMarker = "/* Clausula ORDER BY */";
inline constexpr const char* kSearchParameter = "PESQUISA_VALOR";  // the bound search value

enum class CaseMode { Upper, Lower, Exact };

// The comparison that follows the column expression and the value bound to its parameter.
struct SearchComparison {
  std::string text;      // e.g. "LIKE :PESQUISA_VALOR"
  std::string value;     // e.g. "%ANA%"
  bool textual = false;  // LIKE: the column is compared as text
};

// `op` is one of the operator list's items ("Contendo", "Iniciado", "=", ...); anything else is refused.
SearchComparison Comparison(const std::string& op, const std::string& value);
// "WHERE <column expression> <comparison>" with the value in the case the mode asks for.
SearchComparison SearchCondition(const std::string& column, CaseMode mode, const std::string& op, const std::string& value);

// The statement as a list of entries (one entry may span several lines).
class LookupStatement {
 public:
  // opening / caller's statement / closing / WHERE marker / ORDER BY marker.
  void Build(std::string opening, std::string sql, std::string closing);
  void Add(std::string line) { lines_.push_back(std::move(line)); }
  // Replaces what lies between the two markers.
  void ReplaceCondition(const std::string& condition);
  // Replaces what follows the ORDER BY marker.
  void ReplaceOrder(const std::string& order);
  std::string Text() const;
  const std::vector<std::string>& Lines() const { return lines_; }

 private:
  int LastLineWith(std::string_view marker) const;

  std::vector<std::string> lines_;
};

}  // namespace ui
