import { useEffect, useState } from 'react';
import type { Agent, Skill } from '../../api';
import { CatalogIcon, Icon, type IconName } from '../../kit';

export interface Starter {
  category: string;
  icon: IconName;
  /** A catalogue emoji, drawn instead of the icon. */
  emoji?: string;
  text: string;
}

export const CONNECT_STARTERS: readonly Starter[] = [
  { category: 'Start', icon: 'plug', text: 'How do I connect an SAP system?' },
  { category: 'Inspect', icon: 'inspect', text: 'Show me the company codes and their details' },
  { category: 'Code', icon: 'developer', text: 'Review ZCL_DEMO_CLASS for code quality' },
  { category: 'System', icon: 'system-on', text: 'Get the system info once I connect' },
];

export const SYSTEM_STARTERS: readonly Starter[] = [
  { category: 'Inspect', icon: 'inspect', text: 'Show me the company codes and their details' },
  { category: 'Code', icon: 'developer', text: 'Review ZCL_DEMO_CLASS for code quality' },
  {
    category: 'Config',
    icon: 'tools',
    text: 'What customizing drives pricing procedure determination?',
  },
  { category: 'System', icon: 'system-on', text: 'Get the system info' },
];

export const PROJECT_STARTERS: readonly Starter[] = [
  { category: 'Spec', icon: 'build', text: 'Draft the project overview' },
  { category: 'Spec', icon: 'plan', text: 'List the requirements' },
  { category: 'Build', icon: 'developer', text: 'Scaffold the first object' },
  { category: 'Review', icon: 'inspect', text: 'What’s still undefined?' },
];

const TWO_COLUMN_MIN_WIDTH = 640;
const MAX_SPECIALIST_STARTERS = 4;

/** Two columns from 640 pixels up, re-evaluated on every window resize. */
export function useStarterCols(): 1 | 2 {
  const get = (): 1 | 2 => (window.innerWidth >= TWO_COLUMN_MIN_WIDTH ? 2 : 1);
  const [cols, setCols] = useState(get);
  useEffect(() => {
    const onResize = () => setCols(get());
    window.addEventListener('resize', onResize);
    return () => window.removeEventListener('resize', onResize);
  }, []);
  return cols;
}

export interface ChatStartProps {
  onStarter: (text: string) => void;
  skill: Skill | null;
  agent: Agent | null;
  systemLabel: string;
  projectId: string;
}

interface Landing {
  heading: string;
  body: string;
  starters: readonly Starter[];
}

function specialistStarters(s: Skill | Agent, category: string): Starter[] {
  const raw = (s as { starters?: unknown }).starters;
  const list = Array.isArray(raw) ? raw.filter((x): x is string => typeof x === 'string') : [];
  return list
    .slice(0, MAX_SPECIALIST_STARTERS)
    .map((text) => ({ category, icon: 'hero', emoji: s.icon, text }));
}

export function landingFor({
  skill,
  agent,
  systemLabel,
  projectId,
}: Omit<ChatStartProps, 'onStarter'>): Landing {
  const specialist = agent ?? skill;
  if (specialist) {
    return {
      heading: `${specialist.title} is ready.`,
      body: specialist.description,
      starters: specialistStarters(specialist, agent ? 'Agent' : 'Skill'),
    };
  }
  if (projectId) {
    return {
      heading: 'Continue defining the ABAP project.',
      body: 'Tell me what to change and I’ll keep the spec and the code in step.',
      starters: PROJECT_STARTERS,
    };
  }
  if (systemLabel) {
    return {
      heading: `What would you like to inspect in ${systemLabel}?`,
      body: 'Ask me to inspect an object, map change impact, assess invoice fraud risk, or review ABAP code.',
      starters: SYSTEM_STARTERS,
    };
  }
  return {
    heading: 'Connect a system to start exploring SAP.',
    body: 'Attach a system from the composer to inspect objects, map impact, and review ABAP code.',
    starters: CONNECT_STARTERS,
  };
}

export function ChatStart(props: ChatStartProps) {
  const { onStarter, skill, agent, systemLabel, projectId } = props;
  const cols = useStarterCols();
  const specialist = agent ?? skill;
  const { heading, body, starters } = landingFor(props);
  return (
    <div className="chat-start">
      <div className="chat-start__context">
        {systemLabel ? (
          <span className="chip">
            <Icon name="system-on" size={12} /> {systemLabel}
          </span>
        ) : (
          <span className="chip chip--muted">
            <Icon name="system-off" size={12} /> No system connected
          </span>
        )}
        {projectId && <span className="chip">Project</span>}
        {specialist && (
          <span className="chip">
            <CatalogIcon emoji={specialist.icon} size={12} /> {specialist.title}
          </span>
        )}
      </div>
      <div className="chat-start__hero" aria-hidden="true">
        {specialist ? (
          <CatalogIcon emoji={specialist.icon} size={40} />
        ) : (
          <Icon name="hero" size={40} />
        )}
      </div>
      <h2 className="chat-start__heading">{heading}</h2>
      <p className="chat-start__body">{body}</p>
      {starters.length > 0 && (
        <ul className={`chat-start__starters chat-start__starters--cols-${cols}`} data-cols={cols}>
          {starters.map((s, i) => (
            <li key={i}>
              <button
                type="button"
                className="chat-start__starter"
                onClick={() => onStarter(s.text)}
              >
                {s.emoji ? (
                  <CatalogIcon emoji={s.emoji} size={16} />
                ) : (
                  <Icon name={s.icon} size={16} />
                )}
                <span className="chat-start__category" aria-hidden="true">
                  {s.category}
                </span>
                <span className="chat-start__text">{s.text}</span>
                <Icon name="arrow-up-right" size={14} />
              </button>
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
