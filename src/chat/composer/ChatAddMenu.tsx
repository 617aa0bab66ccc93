import type { Agent, ConnectorSummary, Skill } from '../../api';
import { Icon, OnDemand, useMenuTrigger } from '../../kit';
import { ChatAddPanel, preloadPanels } from './lazyParts';

export interface ChatAddMenuProps {
  skills: Skill[];
  agents: Agent[];
  connectors?: ConnectorSummary[];
  selectedSkillIds?: string[];
  selectedAgentIds?: string[];
  selectedConnectorIds?: string[];
  onToggleSkill?: (id: string) => void;
  onToggleAgent?: (id: string) => void;
  onToggleConnector?: (id: string) => void;
  onAttachFile: () => void;
  disabled?: boolean;
  dropUp?: boolean;
}

/** The "+" menu: a file, and any number of skills, agents and connectors in one visit. */
export function ChatAddMenu(props: ChatAddMenuProps) {
  const { disabled } = props;
  const menu = useMenuTrigger();
  const { open, toggle, triggerRef, wrapperRef } = menu;

  return (
    <div className="addmenu" ref={wrapperRef}>
      <button
        ref={triggerRef}
        type="button"
        className="chip chip--icon"
        aria-label="Add to chat"
        title="Attach a file, skill, agent, or connector"
        aria-haspopup="dialog"
        aria-expanded={open}
        disabled={disabled}
        onClick={toggle}
        onPointerEnter={preloadPanels}
        onFocus={preloadPanels}
      >
        <Icon name="plus" size={14} />
      </button>
      {open && (
        <OnDemand label="Add to chat">
          <ChatAddPanel {...props} menu={menu} />
        </OnDemand>
      )}
    </div>
  );
}
