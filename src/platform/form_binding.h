#pragma once

#include "form_description.h"
#include "tform.h"

#include <type_traits>

// Member<&Form::control> and Handler<&Form::method> tie a description's rows to the window class
// by member pointer: the compiler checks the names and the handlers' signature, where names in
// strings would only fail at start. The window is the TForm base of Form, as built from the
// description that holds the ties.

namespace form_binding {

template <class>
struct MemberTraits;

template <class Form, class Control>
struct MemberTraits<Control * Form::*> {
    using FormType = Form;
    using ControlType = Control;
};

template <class Form>
struct MemberTraits<void (Form::*)(TObject*)> {
    using FormType = Form;
};

template <auto member>
void bindMember(TForm& form, QWidget& control)
{
    using Traits = MemberTraits<decltype(member)>;
    static_assert(std::is_base_of_v<TForm, typename Traits::FormType>);
    static_cast<typename Traits::FormType&>(form).*member = ControlOfKind<typename Traits::ControlType>(control);
}

template <auto method>
void callHandler(TForm& form, TObject* sender)
{
    using Traits = MemberTraits<decltype(method)>;
    static_assert(std::is_base_of_v<TForm, typename Traits::FormType>);
    (static_cast<typename Traits::FormType&>(form).*method)(sender);
}

} // namespace form_binding

template <auto member>
inline constexpr MemberBinding Member = &form_binding::bindMember<member>;

template <auto method>
inline constexpr HandlerBinding Handler = &form_binding::callHandler<method>;
