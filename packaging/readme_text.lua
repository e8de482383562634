-- pandoc's plain text keeps no mark of a heading: underline each, as plain-text documents do
-- (= for the title, - for sections, ~ below them).
function Header(heading)
  local text = pandoc.utils.stringify(heading.content)
  local rule = ({"=", "-"})[heading.level] or "~"
  return pandoc.Plain({pandoc.Str(text), pandoc.LineBreak(), pandoc.Str(string.rep(rule, utf8.len(text)))})
end
